// The browser of the web tests: Debian's chromium (or $CHROMIUM), headless, drawing WebGL with
// SwiftShader. The network is closed; whatever the browser would fetch in the background only
// makes noise.
export const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const quiet = ['--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];
// Without a GPU process: WebGL on SwiftShader in the renderer, and the page composited in
// software, the renderer's main thread reading the canvas back each frame.
export const browserFlags = ['--no-sandbox', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', ...quiet];
// With a GPU process (SwiftShader behind it) that composites, as a browser on a desktop or a
// phone does; the canvas goes to it without a readback on the renderer's main thread.
export const gpuProcessFlags = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', ...quiet];
