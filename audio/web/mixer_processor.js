// The page's sound, rendered on the audio thread: an AudioWorkletProcessor around the mixer's
// own WebAssembly instance (mixer_exports.cpp, whose emscripten glue stands in front of this
// file and defines createOrvantaMixer). The page compiles the WebAssembly while it downloads
// and hands the module over in processorOptions, so nothing is compiled here.
//
// The page sends commands through the port ({seq, type, ...}, see page_audio.js); each is
// applied between two render quanta. A load is answered with the module's length at once. After every quantum rendered the processor records, for
// each loaded module, what the listener hears at the end of it; every `reportQuanta` quanta
// the records go to the page in one Float64Array of `recordFields` numbers a record:
//   mixer frame, context frame (NaN when rendered for the silent clock), last command applied,
//   page's handle, state (ChannelState), position and length in frames, level (as the mixer).
// Until the listener's first gesture ('allow') nothing is rendered and the output is silent.
// A context the browser holds suspended renders no quanta; the page then asks for its frames
// with 'advance' commands, rendered into nothing.
//
// The same script started as a Worker measures tracks instead: before the listener's first
// gesture there is no audio context, and so no audio thread, yet the page shows each track's
// length (page_audio.js).
const recordFields = 8;
// Every 512 frames (11.6 ms at 44.1 kHz): each report is a task on the page's main thread, and
// the frame heard is seldom that close behind the mixer (base and output latency are 42 ms in
// headless Chromium, seldom under 12 ms anywhere), so the records of the frame heard are there
// when the picture asks for them. Sending them half as often saves the page a few hundredths of
// a millisecond a frame and would show, through a quick output, records up to 23 ms old.
const reportQuanta = 4;
const quantumFrames = 128;

// The mixer in an instance of its own of the compiled WebAssembly, at `rate` frames a second.
function openMixer(compiled, rate) {
  const wasm = {
    instantiateWasm(imports, done) {
      const instance = new WebAssembly.Instance(compiled, imports);
      done(instance, compiled);
      return instance.exports;
    },
    print: () => {},
    printErr: (text) => console.warn(text),
  };
  createOrvantaMixer(wasm);
  wasm._mixerOpen(rate);
  return wasm;
}

// Loads a module from its bytes (an ArrayBuffer): the mixer's handle, 0 when it cannot play them.
function loadModule(m, buffer) {
  const bytes = new Uint8Array(buffer);
  const at = m._malloc(bytes.length);
  if (!at) return 0;
  m.HEAPU8.set(bytes, at);
  const loaded = m._mixerLoad(at, bytes.length);
  m._free(at);
  return loaded;
}

// What the page hears of a load: the module's length in frames, or why there is none.
function loadAnswer(m, handle, loaded) {
  if (loaded) return { type: 'loaded', handle, length: m._mixerLength(loaded) };
  return { type: 'error', handle, text: 'the track is not a module the mixer can play' };
}

if (typeof AudioWorkletProcessor === 'function') {
  class MixerProcessor extends AudioWorkletProcessor {
    constructor(options) {
      super();
      this.wasm = openMixer(options.processorOptions.module, sampleRate);
      this.handles = new Map();  // the page's handle -> the mixer's (0 when the bytes did not load)
      this.allowed = false;
      this.applied = 0;
      this.mixerFrame = 0;
      // The records since the last report, `recordCount` numbers of them; grown as more modules load.
      this.records = new Float64Array(reportQuanta * recordFields * 2);
      this.recordCount = 0;
      this.quanta = 0;
      this.port.onmessage = (event) => this.command(event.data);
    }

    command(c) {
      const m = this.wasm;
      const music = this.handles.get(c.handle) || 0;
      switch (c.type) {
        case 'load': {
          const loaded = loadModule(m, c.bytes);
          this.handles.set(c.handle, loaded);
          this.port.postMessage(loadAnswer(m, c.handle, loaded));
          break;
        }
        case 'unload':
          if (music) m._mixerUnload(music);
          this.handles.delete(c.handle);
          break;
        case 'running': m._mixerSetRunning(c.running ? 1 : 0); break;
        case 'volume': if (music) m._mixerSetVolume(music, c.volume); break;
        case 'play': if (music) m._mixerPlay(music); break;
        case 'pause': if (music) m._mixerPause(music); break;
        case 'follow': if (music) m._mixerFollow(music, this.handles.get(c.next) || 0); break;
        case 'seek': if (music) m._mixerSeek(music, c.frames); break;
        case 'allow': this.allowed = true; break;
        case 'advance':
          for (let done = 0; done < c.frames; done += quantumFrames) this.render(null, NaN);
          this.report();
          break;
        default: break;
      }
      this.applied = c.seq;
    }

    // One quantum into `out` (or nowhere), then the records of what it ends on.
    render(out, contextFrame) {
      const m = this.wasm;
      const at = m._mixerRender(quantumFrames) >> 1;
      if (out) {
        const left = out[0];
        const right = out[1] || out[0];
        const samples = m.HEAP16;
        for (let i = 0; i < quantumFrames; ++i) {
          left[i] = samples[at + 2 * i] / 32768;
          right[i] = samples[at + 2 * i + 1] / 32768;
        }
      }
      this.mixerFrame += quantumFrames;
      for (const [handle, music] of this.handles) {
        if (this.recordCount + recordFields > this.records.length) {
          const more = new Float64Array(this.records.length * 2);
          more.set(this.records);
          this.records = more;
        }
        const r = this.records;
        const at = this.recordCount;
        const loaded = music !== 0;
        r[at] = this.mixerFrame;
        r[at + 1] = contextFrame;
        r[at + 2] = this.applied;
        r[at + 3] = handle;
        r[at + 4] = loaded ? m._mixerState(music) : 0;
        r[at + 5] = loaded ? m._mixerPosition(music) : 0;
        r[at + 6] = loaded ? m._mixerLength(music) : 0;
        r[at + 7] = loaded ? m._mixerLevel(music) >>> 0 : 0;
        this.recordCount += recordFields;
      }
    }

    // The records go over in a copy of their own, handed over rather than copied again.
    report() {
      if (this.recordCount === 0) return;
      const records = this.records.slice(0, this.recordCount);
      this.port.postMessage({ type: 'records', records }, [records.buffer]);
      this.recordCount = 0;
    }

    process(inputs, outputs) {
      if (!this.allowed) return true;
      this.render(outputs[0], currentFrame + quantumFrames);
      if (++this.quanta % reportQuanta === 0) this.report();
      return true;
    }
  }

  registerProcessor('orvanta-mixer', MixerProcessor);
} else {
  // A Worker: told the compiled WebAssembly and a rate ('open'), then each track ('load'),
  // it answers each with the track's length and lets the track go.
  let mixer = null;
  onmessage = (event) => {
    const c = event.data;
    if (c.type === 'open') {
      mixer = openMixer(c.module, c.rate);
      return;
    }
    const loaded = loadModule(mixer, c.bytes);
    postMessage(loadAnswer(mixer, c.handle, loaded));
    if (loaded) mixer._mixerUnload(loaded);
  };
}
