// Where the page's main thread goes while it plays: the staged page in headless chromium, started
// with a click, then a stretch of play traced (frame_split.mjs: the page's own work a frame apart
// from the browser's compositing, and the other threads), then a stretch profiled by the CDP
// sampling profiler: the main thread's time a frame (Performance.getMetrics TaskDuration over
// the frames drawn) and the functions that took the most of the profile's samples, by self time.
//
//   node profile_play.mjs [--gpu-process] SITE_DIR [SECONDS] [PROFILE_OUT]
//
// --gpu-process starts the browser with a GPU process (SwiftShader behind it) that composites,
// as a desktop's or phone's browser does, instead of the tests' software compositing.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { browserFlags, chromium, gpuProcessFlags } from './chromium.mjs';
import { describeSplit, traceFrames } from './frame_split.mjs';
import { serve } from './serve.mjs';

const args = process.argv.slice(2);
const gpuProcess = args[0] === '--gpu-process';
if (gpuProcess) args.shift();
const [siteDir, secondsArg, profileOut] = args;
if (!siteDir) {
  console.error('usage: node profile_play.mjs [--gpu-process] SITE_DIR [SECONDS] [PROFILE_OUT]');
  process.exit(2);
}
const seconds = Number(secondsArg || 20);
const server = await serve({ '/': siteDir });
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orvanta-profile-'));
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile,
  args: [...(gpuProcess ? gpuProcessFlags : browserFlags), '--autoplay-policy=no-user-gesture-required'] });
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 480, height: 480, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(() => {
    window.testFrames = 0;
    const count = () => { window.testFrames += 1; requestAnimationFrame(count); };
    requestAnimationFrame(count);
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => performance.getEntriesByName('first-frame').length > 0, { timeout: 90000 });
  const firstFrameMs = await page.evaluate(() => performance.getEntriesByName('first-frame')[0].startTime);
  console.log(`figure: first frame ${firstFrameMs.toFixed(0)} ms after navigation`);
  const renderer = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'no WebGL';
  });
  console.log(`browser: ${gpuProcess ? 'with a GPU process' : 'software compositing (the tests\' flags)'}, WebGL ${renderer}`);
  const box = await (await page.$('#canvas')).boundingBox();
  await page.mouse.click(box.x + 200, box.y + 250);
  await page.waitForFunction(() => document.getElementById('cue').hidden, { timeout: 90000 });
  // Settled into play before measuring.
  await page.waitForFunction(() => testFrames > 120, { timeout: 90000 });
  const traced = await traceFrames(page, () => testFrames, () => new Promise((resolve) => setTimeout(resolve, seconds * 500)));
  console.log(`figure: ${traced.seconds.toFixed(1)} s of play traced: ${traced.frames} frames, ${describeSplit(traced)}`);
  const client = await page.createCDPSession();
  await client.send('Performance.enable');
  await client.send('Profiler.enable');
  await client.send('Profiler.setSamplingInterval', { interval: 200 });
  const metric = async (name) => (await client.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const frames0 = await page.evaluate(() => testFrames);
  const task0 = await metric('TaskDuration');
  await client.send('Profiler.start');
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) await new Promise((resolve) => setTimeout(resolve, 500));
  const { profile: cpu } = await client.send('Profiler.stop');
  const task1 = await metric('TaskDuration');
  const frames1 = await page.evaluate(() => testFrames);
  const frames = frames1 - frames0;
  console.log(`figure: ${seconds} s of play: ${frames} frames, ${(((task1 - task0) * 1000) / frames).toFixed(2)} ms of the main thread a frame`);
  if (profileOut) fs.writeFileSync(profileOut, JSON.stringify(cpu));

  // Self time by function (name and script), from the samples' time deltas.
  const nodes = new Map(cpu.nodes.map((n) => [n.id, n]));
  const self = new Map();
  let total = 0;
  cpu.samples.forEach((id, i) => {
    const dt = cpu.timeDeltas[i] || 0;
    const frame = nodes.get(id).callFrame;
    const key = `${frame.functionName || '(anonymous)'} ${path.basename(frame.url || '')}${frame.url ? `:${frame.lineNumber}` : ''}`;
    self.set(key, (self.get(key) || 0) + dt);
    total += dt;
  });
  const busy = [...self].filter(([key]) => !key.startsWith('(idle)') && !key.startsWith('(program)'));
  const busyUs = busy.reduce((n, [, us]) => n + us, 0);
  console.log(`profile: ${(total / 1e6).toFixed(1)} s sampled, ${(busyUs / 1e3 / frames).toFixed(2)} ms of JavaScript and WebAssembly a frame; (program) ${(((self.get('(program) ') || 0) / 1e3) / frames).toFixed(2)} ms a frame`);
  for (const [key, us] of busy.sort((a, b) => b[1] - a[1]).slice(0, 25))
    console.log(`  ${(us / 1e3 / frames).toFixed(3)} ms/frame  ${key}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
