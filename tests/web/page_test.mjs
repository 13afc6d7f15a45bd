// The web page in a real browser: Debian's chromium, headless, driven through puppeteer-core,
// the page served from 127.0.0.1 by tests/web/serve.mjs, started and stopped here.
//
//   node page_test.mjs SITE_DIR REFERENCE_DIR [SCREENSHOT_DIR]
//
// SITE_DIR is the page as scripts/web.sh stages it (build-web/site).
//
// REFERENCE_DIR holds what the native build makes from the same art and music: frame.rgba
// (web_reference_frame) and track1.s16 (web_reference_sound). What the page plays is recorded
// here, on the audio thread of the context the page is handed (audio_tap.mjs); the page itself
// carries no tap.
// Every case prints "ok" or "FAIL" and what it measured ("figure:" lines); the exit code is 1
// when any case failed.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { audioTap, countRepeatedBlocks, holdMainThreadBusy } from './audio_tap.mjs';
import { gaplessTrackChange } from './page_gapless.mjs';
import { keyboardCases } from './page_keyboard.mjs';
import { offlineCases } from './page_offline.mjs';
import { phoneCases } from './page_phone.mjs';
import { browserFlags, chromium } from './chromium.mjs';
import { describeSplit, traceFrames } from './frame_split.mjs';
import { serve } from './serve.mjs';

const [buildDir, referenceDir, screenshotDir] = process.argv.slice(2);
if (!buildDir || !referenceDir) {
  console.error('usage: node page_test.mjs SITE_DIR REFERENCE_DIR [SCREENSHOT_DIR]');
  process.exit(2);
}

// The page's memory is measured after a collection.
const pageFlags = [...browserFlags, '--js-flags=--expose-gc'];
const rate = 44100;
// Generous, for a machine busy with other work: the tests wait for conditions, never for time.
const deadlineMs = 90000;

let failures = 0;
function check(condition, what) {
  console.log(`${condition ? 'ok' : 'FAIL'}: ${what}`);
  if (!condition) failures += 1;
}
function figure(what) { console.log(`figure: ${what}`); }

// ---- in the page ----

// Runs before the page's own script (after audioTap): hands the page an audio context at
// 44.1 kHz whose output is recorded, and keeps what the page tells the Media Session (its action
// handlers and position reports). The context is made when the page first asks for it, as the
// page makes its own, so that the first frame is timed as a listener gets it.
function instrument() {
  let context;
  const makeContext = () => {
    context = new AudioContext({ sampleRate: 44100 });
    tapAudioContext(context);
    return context;
  };
  // Settable: the program's glue copies its options back onto Module as it starts. Not
  // enumerable, so that copy (Object.assign) does not make the context: only the page's own
  // asking for it does, as on a listener's page.
  const module = {};
  Object.defineProperty(module, 'audioContext', {
    enumerable: false, get: () => context || makeContext(), set: (value) => { context = value; },
  });
  window.Module = module;
  const session = navigator.mediaSession;
  window.testSession = { handlers: {}, positions: [] };
  const setHandler = session.setActionHandler.bind(session);
  session.setActionHandler = (action, handler) => {
    window.testSession.handlers[action] = handler;
    setHandler(action, handler);
  };
  const setPosition = session.setPositionState.bind(session);
  session.setPositionState = (state) => {
    window.testSession.positions.push({ ...state, at: performance.now() });
    setPosition(state);
  };
  // The browser's frames (testFrames) and the ones the page itself asked for (pageFrames).
  window.testFrames = 0;
  window.pageFrames = 0;
  const nextFrame = window.requestAnimationFrame.bind(window);
  // (Named so that the trace counts it apart from the page's work: frame_split.mjs.)
  const countTestFrame = () => {
    window.testFrames += 1;
    nextFrame(countTestFrame);
  };
  nextFrame(countTestFrame);
  window.requestAnimationFrame = (callback) => nextFrame((time) => {
    window.pageFrames += 1;
    callback(time);
  });
}

// A page recorded and instrumented from its first script on.
async function instrumentPage(page) {
  await page.evaluateOnNewDocument(audioTap);
  await page.evaluateOnNewDocument(instrument);
}

// The recording as one pair of Float32Arrays; `from` chunks on.
const joinRecording = `(from = 0) => {
  const join = (chunks) => {
    const out = new Float32Array(chunks.slice(from).reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks.slice(from)) { out.set(c, at); at += c.length; }
    return out;
  };
  return [join(testTap.left), join(testTap.right)];
}`;

// Peak of the last `frames` recorded frames, on the 16-bit scale.
async function recentPeak(page, frames) {
  return page.evaluate((frames) => {
    let peak = 0;
    let need = frames;
    for (let i = testTap.left.length - 1; i >= 0 && need > 0; --i) {
      const n = Math.min(need, testTap.left[i].length);
      for (const channel of [testTap.left[i], testTap.right[i]])
        for (let k = channel.length - n; k < channel.length; ++k) peak = Math.max(peak, Math.abs(channel[k]) * 32768);
      need -= n;
    }
    return peak;
  }, frames);
}

async function waitFor(page, predicate, what, ...args) {
  try {
    await page.waitForFunction(predicate, { timeout: deadlineMs, polling: 100 }, ...args);
    return true;
  } catch {
    check(false, `${what} (not within ${deadlineMs / 1000} s)`);
    return false;
  }
}

// Frames recorded since the tap started, once the page has played on for `frames` more.
async function playOn(page, frames) {
  const start = await page.evaluate(() => testTap.frames);
  await waitFor(page, (until) => testTap.frames >= until, `the page plays ${frames} more frames`, start + frames);
}

async function canvasPixels(page, clip) {
  const png = await page.screenshot({ clip, encoding: 'base64' });
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return Array.from(context.getImageData(0, 0, image.width, image.height).data);
  }, png);
}

function differs(a, b) {
  let changed = 0;
  for (let i = 0; i < a.length; i += 4) if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 30) changed += 1;
  return changed / (a.length / 4);
}

const rects = {
  canvas: { x: 0, y: 0, width: 400, height: 400 },
  title: { x: 0, y: 335, width: 400, height: 50 },
  volume: { x: 150, y: 12, width: 100, height: 26 },
};
// The canvas's rectangle on the page, offset by where the canvas sits.
async function onPage(page, rect) {
  const box = await (await page.$('#canvas')).boundingBox();
  return { x: box.x + rect.x, y: box.y + rect.y, width: rect.width, height: rect.height };
}

// How far what the canvas shows (with the page's cue put aside) is from the native frame: the mean
// difference of its pixels and how many are off by more than 24.
async function againstNativeFrame(page) {
  await page.evaluate(() => { document.getElementById('cue').hidden = true; });
  await playFrames(page, 3);
  const shown = await canvasPixels(page, await onPage(page, rects.canvas));
  await page.evaluate(() => { document.getElementById('cue').hidden = false; });
  const native = fs.readFileSync(path.join(referenceDir, 'frame.rgba'));
  let sum = 0;
  let far = 0;
  for (let i = 0; i < native.length; i += 4) {
    const d = Math.max(Math.abs(native[i] - shown[i]), Math.abs(native[i + 1] - shown[i + 1]), Math.abs(native[i + 2] - shown[i + 2]));
    sum += d;
    if (d > 24) far += 1;
  }
  return { mean: sum / (native.length / 4), far };
}

// ---- the cases ----

async function firstFrameAndPicture(page) {
  const mark = await waitFor(page, () => performance.getEntriesByName('first-frame').length > 0, 'the page draws its first frame');
  if (!mark) return;
  const firstFrameMs = await page.evaluate(() => performance.getEntriesByName('first-frame')[0].startTime);
  figure(`first frame ${firstFrameMs.toFixed(0)} ms after navigation`);
  check(await page.evaluate(() => !document.getElementById('cue').hidden), 'the play cue shows before the first gesture');
  if (screenshotDir) await page.screenshot({ path: path.join(screenshotDir, 'web-page.png'), clip: await onPage(page, { x: -20, y: -20, width: 440, height: 440 }) });

  // The cue is the page's, over the canvas; the canvas beneath must be the native frame.
  const { mean, far } = await againstNativeFrame(page);
  figure(`canvas against the native frame: mean difference ${mean.toFixed(2)} of 255, ${far} pixels off by more than 24`);
  check(mean < 2 && far < 400, 'the canvas shows the native frame: picture, logo, first title and controls');
  const silentBefore = (await recentPeak(page, rate * 60)) === 0;
  check(silentBefore, 'no sound before the first gesture');
}

async function playFrames(page, count) {
  const start = await page.evaluate(() => testFrames);
  // Polled on a timer: puppeteer's own polling by animation frames would count as the page's.
  await page.waitForFunction((until) => testFrames >= until, { timeout: deadlineMs, polling: 50 }, start + count);
}

// What the page recorded from chunk `from` on, as interleaved stereo, exactly as played.
async function recordedSince(page, from) {
  const base64 = await page.evaluate((join, from) => {
    const [left, right] = eval(join)(from);
    const interleaved = new Float32Array(left.length * 2);
    for (let i = 0; i < left.length; ++i) { interleaved[2 * i] = left[i]; interleaved[2 * i + 1] = right[i]; }
    const bytes = new Uint8Array(interleaved.buffer);
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    return btoa(text);
  }, joinRecording, from);
  const bytes = Buffer.from(base64, 'base64');
  return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
}

// A recording (interleaved, from recordedSince) against the native render of track 1, aligned
// on the first sound of each: how many samples were compared and how many differ. Silence
// compares nothing; the last 4096 frames are left out, as a recording may end inside a chunk.
const trackOne = new Int16Array(new Uint8Array(fs.readFileSync(path.join(referenceDir, 'track1.s16'))).buffer);
const countRepeated = (0, eval)(countRepeatedBlocks);
function againstTrackOne(interleaved) {
  const firstSound = (at) => at.findIndex((v) => v !== 0);
  const page = firstSound(interleaved);
  const native = firstSound(trackOne);
  if (page < 0 || native < 0) return { page, native, compared: 0, mismatches: -1 };
  const offset = page - native;
  const end = Math.min(trackOne.length, interleaved.length - offset) - 2 * 4096;
  let mismatches = 0;
  let compared = 0;
  for (let i = Math.max(0, -offset); i < end; ++i, ++compared) if (interleaved[i + offset] * 32768 !== trackOne[i]) mismatches += 1;
  return { page, native, compared, mismatches };
}

async function gestureStartsTrackOne(page) {
  const canvas = await onPage(page, rects.canvas);
  const from = await page.evaluate(() => testTap.left.length);
  await page.mouse.click(canvas.x + 200, canvas.y + 250);
  check(await waitFor(page, () => document.getElementById('cue').hidden, 'the cue goes at the first click'), 'the cue goes at the first click');
  // As a busy page is: layout, a garbage collection, another tab in the same process.
  await holdMainThreadBusy(page, 8);
  await playOn(page, rate * 11);
  const recorded = await recordedSince(page, from);
  const result = againstTrackOne(recorded);
  result.repeated = countRepeated(recorded, result.page, recorded.length);
  result.scriptProcessors = await page.evaluate(() => testTap.scriptProcessors);
  figure(`track 1 as played under a main thread held 250 ms a second for 8 s: ${result.compared / 2} frames compared with the native render, ${result.mismatches} samples differ, ${result.repeated} blocks of 128 frames played again, ${result.scriptProcessors} ScriptProcessorNodes`);
  check(result.compared >= rate * 2 * 9 && result.mismatches === 0, 'under a busy main thread the page plays track 1 sample for sample as the native mixer renders it');
  check(result.repeated === 0 && result.scriptProcessors === 0, 'no block is played twice, and no ScriptProcessorNode makes the sound');
}

async function title(page) { return page.evaluate(() => navigator.mediaSession.metadata?.title || ''); }

async function keysWheelAndSeek(page) {
  const titleBefore = await canvasPixels(page, await onPage(page, rects.title));
  const nameBefore = await title(page);
  const positions = await page.evaluate(() => testSession.positions.length);
  await page.keyboard.press('Digit3');
  await waitFor(page, (before) => (navigator.mediaSession.metadata?.title || '') !== before, 'key 3 changes the track', nameBefore);
  await playFrames(page, 3);
  const titleAfter = await canvasPixels(page, await onPage(page, rects.title));
  check(differs(titleBefore, titleAfter) > 0.02, 'key 3 changes the title on the canvas');
  const restart = await page.evaluate((n) => testSession.positions.slice(n).find((p) => p.position < 1), positions);
  check(restart !== undefined && (await title(page)) !== nameBefore, `key 3 starts another track from its start (${await title(page)})`);

  // Five notches towards the listener take the volume from 0.5 to nothing, five away bring it back.
  const canvas = await onPage(page, rects.canvas);
  await page.mouse.move(canvas.x + 200, canvas.y + 250);
  const knobBefore = await canvasPixels(page, await onPage(page, rects.volume));
  await playOn(page, rate);
  const peakBefore = await recentPeak(page, rate);
  for (let i = 0; i < 5; ++i) await page.mouse.wheel({ deltaY: 100 });
  await playOn(page, rate * 2);
  const peakAfter = await recentPeak(page, rate);
  const knobAfter = await canvasPixels(page, await onPage(page, rects.volume));
  figure(`peak before the wheel ${peakBefore.toFixed(0)}, after five notches down ${peakAfter.toFixed(0)}`);
  check(peakBefore > 1000 && peakAfter === 0, 'the wheel turns the level down to silence');
  check(differs(knobBefore, knobAfter) > 0.01, 'the wheel moves the volume knob');
  for (let i = 0; i < 5; ++i) await page.mouse.wheel({ deltaY: -100 });
  await playOn(page, rate * 2);
  check((await recentPeak(page, rate)) > 1000, 'the wheel turns it up again');

  // A click in the middle of the seek bar: the heard position goes to half the track.
  const reports = await page.evaluate(() => testSession.positions.length);
  await page.mouse.click(canvas.x + 200, canvas.y + 52);
  await waitFor(page, (n) => testSession.positions.slice(n).some((p) => Math.abs(p.position / p.duration - 0.5) < 0.03), 'a click on the seek bar moves the heard position to the middle', reports);
}

async function mediaSession(page) {
  const metadata = await page.evaluate(() => {
    const m = navigator.mediaSession.metadata;
    return m && { title: m.title, artist: m.artist, album: m.album, artwork: m.artwork.map((a) => a.src) };
  });
  check(metadata && metadata.title && metadata.artist && metadata.album && metadata.artwork.length === 1,
    `the Media Session carries title, artist, album and artwork (${JSON.stringify(metadata && { ...metadata, artwork: metadata.artwork.length })})`);
  if (metadata && metadata.artwork.length === 1) {
    const art = await page.evaluate(async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      return [image.width, image.height];
    }, metadata.artwork[0]);
    check(art[0] === 256 && art[1] === 256, 'the artwork is the 256-pixel cover');
  }
  const before = await title(page);
  await page.evaluate(() => testSession.handlers.nexttrack());
  await waitFor(page, (t) => navigator.mediaSession.metadata.title !== t, 'next track from the Media Session', before);
  const next = await title(page);
  await page.evaluate(() => testSession.handlers.previoustrack());
  await waitFor(page, (t) => navigator.mediaSession.metadata.title === t, 'previous track from the Media Session', before);
  check(next !== before && (await title(page)) === before, `next and previous step the tracks (${before} → ${next} → ${before})`);
  await page.evaluate(() => testSession.handlers.pause());
  await waitFor(page, () => navigator.mediaSession.playbackState === 'paused', 'pause from the Media Session');
  await playOn(page, rate);
  check((await recentPeak(page, rate / 2)) === 0, 'pause from the Media Session silences the page');
  await page.evaluate(() => testSession.handlers.play());
  await waitFor(page, () => navigator.mediaSession.playbackState === 'playing', 'play from the Media Session');
  await playOn(page, rate);
  check((await recentPeak(page, rate / 2)) > 1000, 'play from the Media Session brings the sound back');
}

async function closeStopsToCue(page) {
  const canvas = await onPage(page, rects.canvas);
  await page.mouse.click(canvas.x + 375, canvas.y + 25);
  await waitFor(page, () => !document.getElementById('cue').hidden, '× shows the play cue again');
  await playOn(page, rate);
  check((await recentPeak(page, rate / 2)) === 0, '× stops the music');
  const reports = await page.evaluate(() => testSession.positions.length);
  await page.mouse.click(canvas.x + 200, canvas.y + 250);
  await waitFor(page, () => document.getElementById('cue').hidden && navigator.mediaSession.playbackState === 'playing', 'a click on the cue plays again');
  await playOn(page, rate);
  const restart = await page.evaluate((n) => testSession.positions.slice(n)[0], reports);
  check((await recentPeak(page, rate / 2)) > 1000 && restart && restart.position < 1, 'the music starts again from the start of the track');
}

// Another tab in front hides the page: the browser runs no frames for it, while the music plays
// on. Shown again, it draws one frame a browser frame, with no burst to catch up, and the seek
// bar stands where the music heard says.
async function hiddenAndShown(browser, page) {
  const fromStart = await page.evaluate(() => {
    testSession.handlers.seekto({ seekTime: 0 });
    return testTap.frames;
  });
  await playOn(page, rate / 2);
  const other = await browser.newPage();
  await other.bringToFront();
  if (!(await waitFor(page, () => document.visibilityState === 'hidden', 'the page is hidden behind another tab'))) return;
  const hidden = await page.evaluate(() => [pageFrames, testTap.frames]);
  await playOn(page, rate * 3);
  const stillHidden = await page.evaluate(() => [pageFrames, testTap.frames, document.visibilityState]);
  figure(`hidden: ${stillHidden[0] - hidden[0]} page frames while ${((stillHidden[1] - hidden[1]) / rate).toFixed(1)} s of music played`);
  check(stillHidden[2] === 'hidden' && stillHidden[0] - hidden[0] <= 2, 'a hidden page draws no frames');
  check((await recentPeak(page, rate / 2)) > 1000, 'the music plays on while the page is hidden');

  await page.bringToFront();
  await other.close();
  await waitFor(page, () => document.visibilityState === 'visible', 'the page is shown again');
  const shown = await page.evaluate(() => [pageFrames, testFrames]);
  await playFrames(page, 30);
  const after = await page.evaluate(() => [pageFrames, testFrames]);
  const pageRan = after[0] - shown[0];
  const browserRan = after[1] - shown[1];
  figure(`shown again: ${pageRan} page frames in ${browserRan} browser frames`);
  check(pageRan <= browserRan + 1, 'shown again, the page draws one frame a browser frame, no burst to catch up');

  // The fill of the seek bar against the music heard since the seek to 0.
  const { duration } = await page.evaluate(() => testSession.positions.at(-1));
  const fill = await seekFill(page);
  const heard = ((await page.evaluate(() => testTap.frames)) - fromStart) / rate;
  const expected = (heard / duration) * 380;
  figure(`seek bar after hiding: ${fill} px filled, ${expected.toFixed(1)} px by the music heard`);
  check(Math.abs(fill - expected) <= 3, 'shown again, the seek bar stands where the music heard says');
}

async function aMinuteOfPlay(page, client, errors) {
  await page.evaluate(() => {
    testTap.recording = false;
    testTap.left.length = 0;
    testTap.right.length = 0;
  });
  const sample = async () => {
    await page.evaluate(() => window.gc());
    const metrics = await client.send('Performance.getMetrics');
    const value = (name) => metrics.metrics.find((m) => m.name === name).value;
    return {
      wasm: await page.evaluate(() => wasmMemory.buffer.byteLength),
      heap: value('JSHeapUsedSize'),
      task: value('TaskDuration'),
      script: value('ScriptDuration'),
      layout: value('LayoutDuration') + value('RecalcStyleDuration'),
      frames: await page.evaluate(() => testFrames),
      audio: await page.evaluate(() => testTap.frames),
    };
  };
  const start = await sample();
  await playOn(page, rate * 60);
  const end = await sample();
  const frames = end.frames - start.frames;
  const cpuMs = ((end.task - start.task) * 1000) / frames;
  // Of that, the page's own script and WebAssembly, style and layout; the rest is the browser's
  // (with software compositing, as in a browser without a GPU, mostly reading the canvas back).
  const scriptMs = ((end.script - start.script) * 1000) / frames;
  const layoutMs = ((end.layout - start.layout) * 1000) / frames;
  figure(`a minute of play: ${frames} frames, ${cpuMs.toFixed(2)} ms of the page's main thread a frame (audio included; script and WebAssembly ${scriptMs.toFixed(2)}, style and layout ${layoutMs.toFixed(2)}, the browser's painting and compositing the rest), wasm memory ${start.wasm} → ${end.wasm} bytes, JS heap ${start.heap} → ${end.heap} bytes`);
  check(end.wasm === start.wasm && end.heap - start.heap < 1 << 20, "the page's memory stays flat over a minute of play");
  check(errors.length === 0, `no console error during the run${errors.length ? `: ${errors.join(' | ')}` : ''}`);
  // Ten more seconds traced: the page's own work a frame apart from the browser's.
  const traced = await traceFrames(page, () => testFrames, () => playOn(page, rate * 10));
  figure(`${traced.seconds.toFixed(1)} s of play traced: ${traced.frames} frames, ${describeSplit(traced)}`);
}

async function denseScreen(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 480, height: 480, deviceScaleFactor: 2 });
  await instrumentPage(page);
  await page.goto(url);
  await waitFor(page, () => performance.getEntriesByName('first-frame').length > 0, 'the 2× page draws its first frame');
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  check(size[0] === 800 && size[1] === 800, `on a 2× screen the canvas has 800 × 800 pixels (${size.join(' × ')})`);
  if (screenshotDir) {
    await page.evaluate(() => { document.getElementById('cue').hidden = true; });
    await playFrames(page, 3);
    await page.screenshot({ path: path.join(screenshotDir, 'web-page-2x.png'), clip: await onPage(page, rects.canvas) });
  }
  await page.close();
}

// Filled pixels of the seek bar, read from the canvas.
async function seekFill(page) {
  const pixels = await canvasPixels(page, await onPage(page, { x: 10, y: 50, width: 380, height: 4 }));
  let fill = 0;
  while (fill < 380 && pixels[4 * (380 + fill)] > 120) fill += 1;
  return fill;
}

// A browser that keeps the page's audio context suspended whatever the page asks (no output, a
// policy): after the gesture the music runs on the silent clock, the seek bar moving with it.
async function suspendedAudio(browser) {
  const page = await browser.newPage();
  await page.setViewport({ width: 480, height: 480, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(() => {
    const context = new AudioContext();
    context.suspend();
    context.resume = () => Promise.resolve();
    window.Module = { audioContext: context };
  });
  await page.goto(url);
  if (!(await waitFor(page, () => performance.getEntriesByName('first-frame').length > 0, 'the page without sound draws its first frame'))) return;
  const canvas = await onPage(page, rects.canvas);
  await page.mouse.click(canvas.x + 200, canvas.y + 250);
  await waitFor(page, () => document.getElementById('cue').hidden, 'the cue goes at the first click, without sound');
  // Four pixels of the bar are about two seconds of the first track.
  let fill = 0;
  const deadline = Date.now() + deadlineMs;
  while ((fill = await seekFill(page)) < 4 && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 200));
  const state = await page.evaluate(() => [Module.audioContext.state, navigator.mediaSession.playbackState]);
  figure(`audio context ${state[0]}: the seek bar filled ${fill} px, the session ${state[1]}`);
  check(state[0] === 'suspended' && fill >= 4 && state[1] === 'playing', 'with the audio context held suspended the music runs on the silent clock');
  await page.close();
}

// A browser of its own on a fresh profile (nothing kept from other cases, and not incognito:
// an incognito context keeps no service worker for long and is never offered an install).
function freshBrowser(profile, extraFlags = []) {
  return puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: path.join(scratch, profile),
    args: [...pageFlags, ...extraFlags], protocolTimeout: deadlineMs * 2,
  });
}

// The page draws from a Worker where it can. A Worker's OffscreenCanvas that gives no WebGL
// (the Worker's script served here with that in front of it): the page draws the same frame itself; with
// no WebGL on the page either (--disable-3d-apis, which leaves the Worker's), it says so.
async function withoutWebGl() {
  for (const [profile, flags, onPage] of [['profile-worker-without-webgl', [], true], ['profile-without-webgl', ['--disable-3d-apis'], false]]) {
    const browser = await freshBrowser(profile, flags);
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 480, height: 480, deviceScaleFactor: 1 });
      await instrumentPage(page);
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        const name = path.basename(new URL(request.url()).pathname);
        if (!/^orvanta-picture\.[0-9a-f]{10}\.js$/.test(name)) return request.continue();
        const script = fs.readFileSync(path.join(buildDir, name), 'utf8');
        // Only in a Worker: the page's own OffscreenCanvas (the test reads screenshots with one) keeps its.
        const noWebGl = "if (typeof WorkerGlobalScope !== 'undefined') OffscreenCanvas.prototype.getContext = () => null;";
        return request.respond({ contentType: 'text/javascript', body: `${noWebGl}\n${script}` });
      });
      await page.goto(url);
      if (!onPage) {
        const shown = await waitFor(page, () => [...document.querySelectorAll('.notice')].some((n) => n.textContent.includes('WebGL')), 'without WebGL the page says so');
        check(shown, 'without WebGL a notice on the page says so');
        continue;
      }
      if (!(await waitFor(page, () => performance.getEntriesByName('first-frame').length > 0, 'with no WebGL in a Worker the page draws its first frame'))) continue;
      const { mean, far } = await againstNativeFrame(page);
      const itself = await page.evaluate(() => !document.getElementById('picture').dataset.handedOver);
      figure(`no WebGL in a Worker, drawn on the page: mean difference ${mean.toFixed(2)} of 255, ${far} pixels off by more than 24`);
      check(itself && mean < 2 && far < 400, 'with no WebGL in a Worker the page draws the native frame itself');
    } finally {
      await browser.close();
    }
  }
}

// ---- the run ----

// The network between the browser and the server, which a case may cut.
const network = { cut: false, served: [] };
const server = await serve({ '/': buildDir, '/reference/': referenceDir }, { offline: () => network.cut, log: network.served });
const url = `http://127.0.0.1:${server.address().port}/`;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orvanta-web-'));
const errors = [];
let browser;
try {
  browser = await freshBrowser('profile');
  const page = await browser.newPage();
  await page.setViewport({ width: 480, height: 480, deviceScaleFactor: 1 });
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  await instrumentPage(page);
  const client = await page.createCDPSession();
  await client.send('Performance.enable');
  await page.goto(url);
  await firstFrameAndPicture(page);
  await gestureStartsTrackOne(page);
  await keysWheelAndSeek(page);
  await mediaSession(page);
  await closeStopsToCue(page);
  await hiddenAndShown(browser, page);
  await gaplessTrackChange(page, { rate, check, figure, waitFor, playOn, joinRecording });
  await aMinuteOfPlay(page, client, errors);
  await page.close();
  await denseScreen(browser);
  await suspendedAudio(browser);
  const kit = { check, figure, waitFor, playFrames, playOn, recentPeak, canvasPixels, differs, instrumentPage, freshBrowser, recordedSince, againstTrackOne, network, rate, deadlineMs };
  await phoneCases(browser, url, kit);
  await keyboardCases(browser, url, kit);
  await offlineCases(url, kit);
  await browser.close();
  browser = undefined;
  await withoutWebGl();
} catch (error) {
  check(false, `the run ended early: ${error.stack || error}`);
} finally {
  if (browser) await browser.close();
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
console.log(failures === 0 ? 'web page test: all passed' : `web page test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
