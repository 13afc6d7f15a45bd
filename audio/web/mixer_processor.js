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
const recordFields = 8;
const reportQuanta = 4;
const quantumFrames = 128;

class MixerProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const compiled = options.processorOptions.module;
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
    this.wasm = wasm;
    wasm._mixerOpen(sampleRate);
    this.handles = new Map();  // the page's handle -> the mixer's (0 when the bytes did not load)
    this.allowed = false;
    this.applied = 0;
    this.mixerFrame = 0;
    this.records = [];
    this.quanta = 0;
    this.port.onmessage = (event) => this.command(event.data);
  }

  command(c) {
    const m = this.wasm;
    const music = this.handles.get(c.handle) || 0;
    switch (c.type) {
      case 'load': {
        const bytes = new Uint8Array(c.bytes);
        const at = m._malloc(bytes.length);
        m.HEAPU8.set(bytes, at);
        const loaded = at ? m._mixerLoad(at, bytes.length) : 0;
        m._free(at);
        this.handles.set(c.handle, loaded);
        if (loaded) this.port.postMessage({ type: 'loaded', handle: c.handle, length: m._mixerLength(loaded) });
        else this.port.postMessage({ type: 'error', handle: c.handle, text: 'the track is not a module the mixer can play' });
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
      const loaded = music !== 0;
      this.records.push(this.mixerFrame, contextFrame, this.applied, handle,
        loaded ? m._mixerState(music) : 0, loaded ? m._mixerPosition(music) : 0,
        loaded ? m._mixerLength(music) : 0, loaded ? m._mixerLevel(music) >>> 0 : 0);
    }
  }

  report() {
    if (this.records.length === 0) return;
    this.port.postMessage({ type: 'records', records: Float64Array.from(this.records) });
    this.records.length = 0;
  }

  process(inputs, outputs) {
    if (!this.allowed) return true;
    this.render(outputs[0], currentFrame + quantumFrames);
    if (++this.quanta % reportQuanta === 0) this.report();
    return true;
  }
}

registerProcessor('orvanta-mixer', MixerProcessor);
