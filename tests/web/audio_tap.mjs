// What the page plays, recorded on the audio thread, and the cases about its sound as heard
// under a busy main thread. page_test.mjs installs the tap and calls the cases.

// Runs in the page before its own script (page.evaluateOnNewDocument). tapAudioContext(context)
// puts a recorder between whatever the page connects to the context's destination and the
// destination: an AudioWorkletNode of the test's own that passes its input through and sends
// it here 4096 frames at a time, into window.testTap. ScriptProcessorNodes made in the page are
// counted.
export function audioTap() {
  const tap = { left: [], right: [], recording: true, frames: 0, scriptProcessors: 0 };
  window.testTap = tap;
  const recorderSource = `
    const chunk = 4096;
    class TestRecorder extends AudioWorkletProcessor {
      constructor() {
        super();
        this.fresh();
      }
      fresh() {
        this.left = new Float32Array(chunk);
        this.right = new Float32Array(chunk);
        this.at = 0;
      }
      process(inputs, outputs) {
        const input = inputs[0];
        const output = outputs[0];
        const frames = output[0].length;
        if (input.length > 0) {
          for (let c = 0; c < output.length; ++c) output[c].set(input[Math.min(c, input.length - 1)]);
          this.left.set(input[0], this.at);
          this.right.set(input[Math.min(1, input.length - 1)], this.at);
        }
        this.at += frames;
        if (this.at === chunk) {
          this.port.postMessage([this.left, this.right], [this.left.buffer, this.right.buffer]);
          this.fresh();
        }
        return true;
      }
    }
    registerProcessor('test-recorder', TestRecorder);`;
  const recorderUrl = URL.createObjectURL(new Blob([recorderSource], { type: 'text/javascript' }));
  const connect = AudioNode.prototype.connect;
  const recorders = new Map();
  const createScriptProcessor = BaseAudioContext.prototype.createScriptProcessor;
  BaseAudioContext.prototype.createScriptProcessor = function (...args) {
    tap.scriptProcessors += 1;
    return createScriptProcessor.apply(this, args);
  };
  window.tapAudioContext = (context) => {
    const worklet = context.audioWorklet;
    const ready = worklet.addModule(recorderUrl);
    const addModule = worklet.addModule.bind(worklet);
    worklet.addModule = (url, options) => ready.then(() => addModule(url, options));
    recorders.set(context.destination, () => {
      const recorder = new AudioWorkletNode(context, 'test-recorder', { numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [2] });
      recorder.port.onmessage = (event) => {
        tap.frames += event.data[0].length;
        if (!tap.recording) return;
        tap.left.push(event.data[0]);
        tap.right.push(event.data[1]);
      };
      connect.call(recorder, context.destination);
      recorders.set(context.destination, () => recorder);
      return recorder;
    });
  };
  AudioNode.prototype.connect = function (target, ...rest) {
    const recorder = recorders.get(target);
    return connect.call(this, recorder ? recorder() : target, ...rest);
  };
}

// Holds the page's main thread busy 250 ms in every second for `seconds` seconds, from now.
export async function holdMainThreadBusy(page, seconds) {
  await page.evaluate((seconds) => {
    let held = 0;
    const hold = () => {
      const until = performance.now() + 250;
      while (performance.now() < until);
      held += 1;
      if (held < seconds) setTimeout(hold, 750);
    };
    setTimeout(hold, 0);
  }, seconds);
}

// In the page: the count of 128-frame blocks of `interleaved` (stereo, from `from` on) that
// carry sound and equal one of the 128 blocks before them, as a block played again would.
export const countRepeatedBlocks = `(interleaved, from, to) => {
  const block = 256;
  const hashes = [];
  let repeated = 0;
  for (let at = from; at + block <= to; at += block) {
    let sound = false;
    let hash = 0;
    for (let i = at; i < at + block; ++i) {
      const v = Math.round(interleaved[i] * 32768);
      if (v !== 0) sound = true;
      hash = (Math.imul(hash, 31) + v) | 0;
    }
    const same = (earlier) => {
      for (let i = 0; i < block; ++i) if (interleaved[earlier + i] !== interleaved[at + i]) return false;
      return true;
    };
    if (sound && hashes.some(([h, earlier]) => h === hash && same(earlier))) repeated += 1;
    hashes.push([hash, at]);
    if (hashes.length > 128) hashes.shift();
  }
  return repeated;
}`;
