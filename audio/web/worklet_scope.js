// Put in front of the mixer's emscripten glue. An AudioWorkletGlobalScope has no performance
// clock and no crypto, both of which the C++ runtime under libopenmpt reaches for (its clocks
// and the seed of its random generator). Neither decides a sample of what the mixer renders.
if (typeof globalThis.performance === 'undefined') {
  const origin = Date.now();
  globalThis.performance = { now: () => Date.now() - origin };
}
if (typeof globalThis.crypto === 'undefined') {
  globalThis.crypto = {
    getRandomValues(array) {
      const bytes = new Uint8Array(array.buffer, array.byteOffset, array.byteLength);
      for (let i = 0; i < bytes.length; ++i) bytes[i] = Math.floor(Math.random() * 256);
      return array;
    },
  };
}
