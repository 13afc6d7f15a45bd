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
  // Each module's latest records, in a ring: frame, last command applied, state, position, level.
  const keptRecords = 2048;
  const keptFields = 5;
  const quantumFrames = 128;
  // How long the mixer's download waits for an idle moment after the first frame, at most.
  const idleWaitMs = 1000;
  // The rate at which tracks are measured before there is an audio context.
  const measureRate = 44100;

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

  const located = (name) => (Module['locateFile'] ? Module['locateFile'](name, '') : name);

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

  function newVoice() {
    return {
      state: stopped, target: 0, pending: 0,
      // Frames, as the audio thread's mixer gives it (heard) or, before that, as measured (in
      // seconds) by the Worker.
      length: 0, heard: false, measured: 0,
      records: new Float64Array(keptRecords * keptFields), first: 0, count: 0,
    };
  }

  const rate = () => (context ? context.sampleRate : measureRate);

  // Frames; 0 while not known.
  function lengthOf(voice) {
    if (voice.heard || !voice.measured) return voice.length;
    return Math.round(voice.measured * rate());
  }

  function keep(voice, r, i) {
    if (voice.count === keptRecords) {
      voice.first = (voice.first + 1) % keptRecords;
      voice.count -= 1;
    }
    const at = ((voice.first + voice.count) % keptRecords) * keptFields;
    const kept = voice.records;
    kept[at] = r[i];
    kept[at + 1] = r[i + 2];
    kept[at + 2] = r[i + 4];
    kept[at + 3] = r[i + 5];
    kept[at + 4] = r[i + 7];
    voice.count += 1;
  }

  function received(event) {
    const message = event.data;
    if (message.type === 'loaded') {
      const voice = voices.get(message.handle);
      if (voice) {
        voice.length = message.length;
        voice.heard = true;
      }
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
      voice.heard = true;
      keep(voice, r, i);
    }
  }

  // Before the listener's first gesture there is no audio context, so no mixer on the audio
  // thread to say how long a track is; a Worker running the same mixer (mixer_processor.js)
  // measures each track loaded until then, once the mixer is compiled (which waits for the first
  // frame), so that the seek bar shows its length before anything is heard.
  let measurer = null;
  const toMeasure = [];  // [handle, bytes]
  function measure(handle, bytes) {
    if (typeof Worker !== 'function') return;
    toMeasure.push([handle, bytes]);
    if (mixer) measureQueued();
  }
  function measureQueued() {
    mixer.then((module) => {
      // (No destructuring in the loop's head: emscripten's minifier mangles it.)
      for (const item of toMeasure.splice(0)) {
        const handle = item[0];
        const bytes = item[1];
        if (node || !voices.has(handle)) continue;
        if (!measurer) {
          measurer = new Worker(located('orvanta-mixer.js'));
          measurer.onmessage = (event) => {
            const voice = voices.get(event.data.handle);
            if (voice && event.data.type === 'loaded') voice.measured = event.data.length / measureRate;
          };
          measurer.postMessage({ type: 'open', module, rate: measureRate });
        }
        measurer.postMessage({ type: 'load', handle, bytes: bytes.buffer }, [bytes.buffer]);
      }
    }).catch(() => {});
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
    const mixerUrl = located('orvanta-mixer.wasm');
    // Off the main thread where the page's picture has a Worker (gfx/web/picture.js).
    mixer = (async () => {
      if (Module['picture']) return Module['picture'].compile(mixerUrl);
      const response = fetch(mixerUrl);
      try {
        return await WebAssembly.compileStreaming(response);
      } catch (streaming) {
        // A server that gives the wrong type: compiled from the bytes instead.
        return WebAssembly.compile(await (await fetch(mixerUrl)).arrayBuffer());
      }
    })();
    if (toMeasure.length) measureQueued();
    return mixer;
  }

  async function start() {
    const [module] = await Promise.all([compileMixer(), context.audioWorklet.addModule(located('orvanta-mixer.js'))]);
    node = new AudioWorkletNode(context, 'orvanta-mixer', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2], processorOptions: { module },
    });
    node.port.onmessage = received;
    node.onprocessorerror = () => { failure = failedOnAudioThread; };
    node.connect(context.destination);
    for (const item of queued) node.port.postMessage(item[0], item[1]);
    queued.length = 0;
    // From now on the audio thread's mixer answers.
    if (measurer) measurer.terminate();
    measurer = null;
  }

  // The output frame at the listener's ear now, on the mixer's frames; null before any record.
  // Read once a task (a frame asks for a module's state, position and level several times, and
  // each read of the output timestamp makes an object): the same moment for all of them.
  let heardNow;
  let heardRead = false;
  const forgetHeard = () => { heardRead = false; };
  const afterTask = typeof queueMicrotask === 'function' ? queueMicrotask : (then) => Promise.resolve().then(then);
  function heardFrame() {
    if (heardRead) return heardNow;
    heardRead = true;
    afterTask(forgetHeard);
    heardNow = readHeardFrame();
    return heardNow;
  }
  function readHeardFrame() {
    if (silent) return latestFrame;
    if (offset === null) return null;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    let seconds = context.currentTime - (context.baseLatency || 0);
    if (stamp && stamp.contextTime > 0) seconds = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    return Math.floor(seconds * context.sampleRate) + offset;
  }

  // Where in the voice's ring the latest record heard is that already reflects its last
  // state-changing command: -1 for none.
  function heardRecord(voice, heard, sinceSeq) {
    if (heard === null) return -1;
    const kept = voice.records;
    for (let k = voice.count - 1; k >= 0; --k) {
      const at = ((voice.first + k) % keptRecords) * keptFields;
      if (kept[at] > heard) continue;
      return kept[at + 1] >= sinceSeq ? at : -1;
    }
    return -1;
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
      const whenIdle = () => {
        if (typeof requestIdleCallback === 'function') requestIdleCallback(prefetch, { timeout: idleWaitMs });
        else setTimeout(prefetch, 0);
      };
      if (typeof requestAnimationFrame !== 'function') {
        prefetch();
      } else if (typeof PerformanceObserver === 'function' && Module['picture']) {
        // The picture is drawn by a Worker: the first frame is up when the page marks it shown
        // (first-frame), and until then the mixer's download and compile would only slow it.
        const seen = new PerformanceObserver((marks) => {
          if (!marks.getEntriesByName('first-frame').length) return;
          seen.disconnect();
          whenIdle();
        });
        seen.observe({ type: 'mark', buffered: true });
      } else {
        requestAnimationFrame(whenIdle);
      }
      return true;
    },
    opened() { return opened; },
    // The failure not yet taken, once.
    takeFailure() {
      const taken = failure;
      failure = 0;
      return taken;
    },
    // The context's rate, or before there is one the rate tracks are measured at: it changes
    // only in allow(), and the program reads it once until then (page_module_engine.cpp).
    rate,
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
      const voice = newVoice();
      voices.set(handle, voice);
      if (!node) measure(handle, bytes.slice());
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
      voice.target = Math.min(frames, lengthOf(voice) || frames);
      changed(voice, { type: 'seek', handle, frames });
    },
    // ChannelState; Stopped for an unknown handle.
    state(handle) {
      const voice = voices.get(handle);
      if (!voice) return stopped;
      const at = heardRecord(voice, heardFrame(), voice.pending);
      if (at >= 0) voice.state = voice.records[at + 2];
      return voice.state;
    },
    // Frames; -1 for an unknown handle.
    position(handle) {
      const voice = voices.get(handle);
      if (!voice) return -1;
      const heard = heardFrame();
      const at = heardRecord(voice, heard, voice.pending);
      if (at < 0) return voice.target;
      const kept = voice.records;
      voice.target = kept[at + 3];
      const runOn = kept[at + 2] === playing ? Math.min(heard - kept[at], 4 * quantumFrames * 8) : 0;
      return Math.min(kept[at + 3] + runOn, voice.length);
    },
    length(handle) {
      const voice = voices.get(handle);
      return voice ? lengthOf(voice) : -1;
    },
    // Peaks as the mixer gives them; -1 for an unknown handle.
    level(handle) {
      const voice = voices.get(handle);
      if (!voice) return -1;
      const at = heardRecord(voice, heardFrame(), 0);
      return at >= 0 ? voice.records[at + 4] : 0;
    },
  };
})();
