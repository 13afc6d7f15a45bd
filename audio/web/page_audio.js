// The page's side of its sound (put in front of the program's glue; page_module_engine.cpp calls
// it). The mixer runs on the audio thread (mixer_processor.js); this side sends it commands and
// keeps what it reports, and answers the program's queries for the moment being heard, so the
// picture follows what the listener hears while the main thread does no audio work.
//
// Each command is numbered. Until the records of the frame heard now include a command that
// changes a module's state or place, the answer is what that command makes of it (a play is
// playing, a seek stands at its target). Between records the position runs on with the audio
// clock. The frame heard now is the context's output timestamp moved onto the mixer's frames;
// while the browser holds the context suspended, the page paces the mixer itself (a silent
// clock) and hears what it asked for at once.
Module['pageAudio'] = (() => {
  const recordFields = 8;
  const stopped = 0;
  const playing = 1;
  const paused = 3;
  // A context that stays suspended this long after the gesture hands over to the silent clock;
  // one asked to resume takes a moment.
  const holdMs = 500;
  // A silent-clock stall longer than this (a hidden page) carries on from now, not catching up.
  const stallMs = 250;
  const keptRecords = 2048;
  const quantumFrames = 128;
  // How long the mixer's download waits for an idle moment after the first frame, at most.
  const idleWaitMs = 1000;

  let context = null;
  let node = null;
  let opened = false;
  let allowed = false;
  let seq = 0;
  let nextHandle = 1;
  const queued = [];
  const voices = new Map();
  let offset = null;       // mixer frame minus context frame, while the context renders
  let silent = false;      // the latest records came from the silent clock
  let latestFrame = 0;     // the mixer frame of the latest records
  let heldSince = null;    // performance.now() since the context was seen not running
  let paceStart = 0;       // the silent clock: frames asked for since paceStart
  let paceFrames = 0;
  let lastPump = 0;

  function send(command, transfer) {
    command.seq = ++seq;
    if (node) node.port.postMessage(command, transfer || []);
    else queued.push([command, transfer || []]);
    return command.seq;
  }

  // What went wrong, for the program to say once (page_module_engine.cpp): 0 nothing.
  const noWorklet = 1;
  const notLoaded = 2;
  const failedOnAudioThread = 3;
  let failure = 0;

  function received(event) {
    const message = event.data;
    if (message.type === 'loaded') {
      const voice = voices.get(message.handle);
      if (voice) voice.length = message.length;
      return;
    }
    if (message.type === 'error') {
      console.warn(`orvanta: track ${message.handle}: ${message.text}`);
      return;
    }
    const r = message.records;
    for (let i = 0; i + recordFields <= r.length; i += recordFields) {
      const voice = voices.get(r[i + 3]);
      latestFrame = r[i];
      silent = Number.isNaN(r[i + 1]);
      if (!silent) offset = r[i] - r[i + 1];
      if (!voice) continue;
      voice.length = r[i + 6];
      voice.records.push({ frame: r[i], seq: r[i + 2], state: r[i + 4], position: r[i + 5], level: r[i + 7] });
      if (voice.records.length > keptRecords) voice.records.splice(0, keptRecords / 2);
    }
  }

  // The context (once): the one handed over in Module.audioContext, else a new one. False, with
  // the failure noted, when there is none or it has no AudioWorklet.
  let began = false;
  function makeContext() {
    context = Module['audioContext'] || null;
    if (!context) {
      try {
        context = Module['audioContext'] = new AudioContext();
      } catch (unavailable) {
        context = null;
      }
    }
    if (!context || !context.audioWorklet) {
      failure = noWorklet;
      context = null;
      return false;
    }
    return true;
  }

  // Makes the context and loads the mixer into it, once.
  function begin() {
    if (began) return;
    began = true;
    if (!makeContext()) return;
    start().catch((error) => {
      failure = notLoaded;
      console.warn(`orvanta: the mixer for the audio thread did not load: ${error}`);
    });
  }

  // The mixer's WebAssembly, fetched and compiled (off the main thread, as it arrives) once.
  let mixer = null;
  function compileMixer() {
    if (mixer) return mixer;
    const mixerUrl = Module['locateFile'] ? Module['locateFile']('orvanta-mixer.wasm', '') : 'orvanta-mixer.wasm';
    mixer = (async () => {
      const response = fetch(mixerUrl);
      try {
        return await WebAssembly.compileStreaming(response);
      } catch (streaming) {
        // A server that gives the wrong type: compiled from the bytes instead.
        return WebAssembly.compile(await (await fetch(mixerUrl)).arrayBuffer());
      }
    })();
    return mixer;
  }

  async function start() {
    const scriptUrl = Module['locateFile'] ? Module['locateFile']('orvanta-mixer.js', '') : 'orvanta-mixer.js';
    const [module] = await Promise.all([compileMixer(), context.audioWorklet.addModule(scriptUrl)]);
    node = new AudioWorkletNode(context, 'orvanta-mixer', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2], processorOptions: { module },
    });
    node.port.onmessage = received;
    node.onprocessorerror = () => { failure = failedOnAudioThread; };
    node.connect(context.destination);
    for (const item of queued) node.port.postMessage(item[0], item[1]);
    queued.length = 0;
  }

  // The output frame at the listener's ear now, on the mixer's frames; null before any record.
  function heardFrame() {
    if (silent) return latestFrame;
    if (offset === null) return null;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    let seconds = context.currentTime - (context.baseLatency || 0);
    if (stamp && stamp.contextTime > 0) seconds = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    return Math.floor(seconds * context.sampleRate) + offset;
  }

  // The latest record heard that already reflects the voice's last state-changing command.
  function heardRecord(voice, heard, sinceSeq) {
    if (heard === null) return null;
    for (let i = voice.records.length - 1; i >= 0; --i) {
      const record = voice.records[i];
      if (record.frame > heard) continue;
      return record.seq >= sinceSeq ? record : null;
    }
    return null;
  }

  function changed(voice, command, state) {
    voice.pending = send(command);
    if (state !== undefined) voice.state = state;
  }

  return {
    // True when the page can play: a browser with AudioWorklet. Without one it says so.
    //
    // Making an audio context holds the main thread while the browser sets up its output (in
    // Chromium a quarter to most of a second on a busy machine), so it is made at the listener's
    // first gesture, which the page waits for before it plays anyway. The mixer is fetched and
    // compiled before that, once the first frame is up and the page is idle.
    open() {
      opened = true;
      if (typeof AudioWorkletNode === 'undefined') {
        failure = noWorklet;
        return false;
      }
      // A failure is reported when the mixer is wanted, not here.
      const prefetch = () => compileMixer().catch(() => {});
      if (typeof requestAnimationFrame !== 'function') prefetch();
      else if (typeof requestIdleCallback === 'function') requestAnimationFrame(() => requestIdleCallback(prefetch, { timeout: idleWaitMs }));
      else requestAnimationFrame(() => setTimeout(prefetch, 0));
      return true;
    },
    opened() { return opened; },
    // The failure not yet taken, once.
    takeFailure() {
      const taken = failure;
      failure = 0;
      return taken;
    },
    rate() { return context ? context.sampleRate : 44100; },
    allow() {
      if (allowed) return;
      allowed = true;
      if (opened) begin();
      send({ type: 'allow' });
      if (context && context.state !== 'running') context.resume().catch(() => {});
    },
    // Once a frame: while the browser keeps the context suspended, the silent clock asks the
    // processor for the frames that are due.
    pump() {
      if (!allowed || !context) return;
      const now = performance.now();
      if (context.state === 'running') {
        heldSince = null;
        return;
      }
      if (heldSince === null) {
        heldSince = now;
        paceStart = now;
        paceFrames = 0;
      }
      if (now - heldSince < holdMs) return;
      if (now - lastPump > stallMs) {
        paceStart = now;
        paceFrames = 0;
      }
      lastPump = now;
      const due = Math.floor(((now - paceStart) * context.sampleRate) / 1000 / quantumFrames) * quantumFrames - paceFrames;
      if (due <= 0) return;
      paceFrames += due;
      send({ type: 'advance', frames: due });
    },
    running(on) { send({ type: 'running', running: on }); },
    load(bytes) {
      const handle = nextHandle++;
      const voice = { state: stopped, target: 0, length: 0, records: [], pending: 0 };
      voices.set(handle, voice);
      voice.pending = send({ type: 'load', handle, bytes: bytes.buffer }, [bytes.buffer]);
      return handle;
    },
    unload(handle) {
      if (!voices.delete(handle)) return;
      send({ type: 'unload', handle });
    },
    volume(handle, volume) {
      if (voices.has(handle)) send({ type: 'volume', handle, volume });
    },
    play(handle) {
      const voice = voices.get(handle);
      if (voice) changed(voice, { type: 'play', handle }, playing);
    },
    pause(handle) {
      const voice = voices.get(handle);
      if (voice && voice.state === playing) changed(voice, { type: 'pause', handle }, paused);
      else if (voice) send({ type: 'pause', handle });
    },
    // The module `next` plays from the frame after `handle`'s last (0: none).
    follow(handle, next) {
      if (voices.has(handle)) send({ type: 'follow', handle, next });
    },
    seek(handle, frames) {
      const voice = voices.get(handle);
      if (!voice) return;
      voice.target = Math.min(frames, voice.length || frames);
      changed(voice, { type: 'seek', handle, frames });
    },
    // ChannelState; Stopped for an unknown handle.
    state(handle) {
      const voice = voices.get(handle);
      if (!voice) return stopped;
      const record = heardRecord(voice, heardFrame(), voice.pending);
      if (record) voice.state = record.state;
      return voice.state;
    },
    // Frames; -1 for an unknown handle.
    position(handle) {
      const voice = voices.get(handle);
      if (!voice) return -1;
      const heard = heardFrame();
      const record = heardRecord(voice, heard, voice.pending);
      if (!record) return voice.target;
      voice.target = record.position;
      const runOn = record.state === playing ? Math.min(heard - record.frame, 4 * quantumFrames * 8) : 0;
      return Math.min(record.position + runOn, voice.length);
    },
    length(handle) {
      const voice = voices.get(handle);
      return voice ? voice.length : -1;
    },
    // Peaks as the mixer gives them; -1 for an unknown handle.
    level(handle) {
      const voice = voices.get(handle);
      if (!voice) return -1;
      const record = heardRecord(voice, heardFrame(), 0);
      return record ? record.level : 0;
    },
  };
})();
