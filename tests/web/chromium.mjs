// The browser of the web tests: Debian's chromium (or $CHROMIUM), headless, drawing WebGL with
// SwiftShader. The network is closed; whatever the browser would fetch in the background only
// makes noise.
export const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
export const browserFlags = [
  '--no-sandbox', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic',
  '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
];
