// What holds the page's main thread as it starts: the staged page served with gzip to a fresh
// headless chromium as Lighthouse's mobile preset sees it (a 412 × 823 touch screen at 2.625×,
// the CPU 4× slower unless --slowdown says otherwise), traced from navigation until a while after
// its first frame (4 s, or --after). Prints every main-thread task longer than LONG_MS (50 unless
// given) with the events inside it and the functions that took the most of the sampling
// profiler's time during it, and the figures Lighthouse would count as blocking (each task's
// time beyond 50 ms, from the first paint on). Lighthouse's mobile preset simulates its slower
// CPU: it times the tasks at full speed and counts each 4× as long, so `--slowdown 1` with a
// LONG_MS of 12 lists what it counts.
//
//   node profile_start.mjs [--slowdown N] [--after MS] SITE_DIR [LONG_MS] [TRACE_OUT]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { browserFlags, chromium } from './chromium.mjs';
import { serve } from './serve.mjs';

const args = process.argv.slice(2);
const option = (name, otherwise) => {
  const at = args.indexOf(name);
  return at < 0 ? otherwise : Number(args.splice(at, 2)[1]);
};
const slowdown = option('--slowdown', 4);
const afterOption = option('--after', 4000);
const [siteDir, longArg, traceOut] = args;
if (!siteDir || !(slowdown >= 1) || !(afterOption >= 0)) {
  console.error('usage: node profile_start.mjs [--slowdown N] [--after MS] SITE_DIR [LONG_MS] [TRACE_OUT]');
  process.exit(2);
}
const longMs = Number(longArg || 50);
// After the first frame: the idle work the page leaves for later (the mixer's download and
// compile, the service worker's copies) falls in this stretch.
const afterMs = afterOption;

const server = await serve({ '/': siteDir }, { gzip: true });
const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvanta-start-'));
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profileDir, args: browserFlags });
let failed = false;
try {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: 412, height: 823, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
    userAgent: await browser.userAgent(),
  });
  const client = await page.createCDPSession();
  await client.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  await client.send('Profiler.enable');
  await client.send('Profiler.setSamplingInterval', { interval: 500 });
  await page.tracing.start({
    categories: ['toplevel', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.wasm', 'v8.execute',
      'blink', 'loading', 'gpu', 'cc', 'disabled-by-default-v8.gc'],
  });
  await client.send('Profiler.start');
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => performance.getEntriesByName('first-frame').length > 0, { timeout: 120000 });
  const marks = await page.evaluate(() => ({
    firstFrame: performance.getEntriesByName('first-frame')[0].startTime,
    firstPaint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? 0,
  }));
  await new Promise((resolve) => setTimeout(resolve, afterMs));
  const { profile: cpu } = await client.send('Profiler.stop');
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
  if (traceOut) fs.writeFileSync(traceOut, JSON.stringify(trace));
  console.log(`figure: first contentful paint ${marks.firstPaint.toFixed(0)} ms, first frame ${marks.firstFrame.toFixed(0)} ms ` +
    `after navigation (CPU ${slowdown}× slower)`);

  const events = trace.traceEvents;
  // The page's main thread: of the renderers' main threads, the one with the most work traced.
  const busiest = new Map();
  for (const e of events) if (e.name === 'thread_name' && e.args?.name === 'CrRendererMain') busiest.set(`${e.pid}:${e.tid}`, 0);
  for (const e of events) if (e.ph === 'X' && busiest.has(`${e.pid}:${e.tid}`)) busiest.set(`${e.pid}:${e.tid}`, busiest.get(`${e.pid}:${e.tid}`) + 1);
  const [mainKey] = [...busiest].sort((a, b) => b[1] - a[1])[0] || [''];
  const onMain = events.filter((e) => `${e.pid}:${e.tid}` === mainKey && e.ph === 'X');
  const mainThread = onMain[0];
  const navigation = events.filter((e) => e.name === 'navigationStart' && e.pid === mainThread?.pid &&
    String(e.args?.data?.documentLoaderURL || '').startsWith('http')).at(-1)?.ts ?? onMain[0]?.ts ?? 0;
  // Every event on the main thread that no other holds: a task, or work the browser runs between tasks (microtasks).
  const tasks = onMain
    .filter((e) => e.dur / 1000 >= longMs).sort((a, b) => a.ts - b.ts || b.dur - a.dur)
    // A task runs inside another's span only as a part of it (a nested run loop): the outer one counts.
    .filter((e, i, all) => !all.slice(0, i).some((o) => o.ts <= e.ts && e.ts + e.dur <= o.ts + o.dur));

  // The profile's samples in time, to find the functions inside a task.
  const nodes = new Map(cpu.nodes.map((n) => [n.id, n]));
  const sampleTimes = [];
  let at = cpu.startTime;
  for (const delta of cpu.timeDeltas) sampleTimes.push((at += delta));
  const parents = new Map();
  for (const n of cpu.nodes) for (const child of n.children || []) parents.set(child, n.id);
  const describe = (frame) => `${frame.functionName || '(anonymous)'} ${path.basename(frame.url || '')}`.trim();
  // A function with the two that called it: the minified glue names little on its own.
  const withCallers = (id) => {
    const names = [describe(nodes.get(id).callFrame)];
    for (let at = parents.get(id); at !== undefined && names.length < 3; at = parents.get(at)) names.push(nodes.get(at).callFrame.functionName || '(anonymous)');
    return names.join(' < ');
  };

  let blocking = 0;
  let simulated = 0;
  for (const task of tasks) {
    const startMs = (task.ts - navigation) / 1000;
    const ms = task.dur / 1000;
    if (startMs >= marks.firstPaint) {
      blocking += Math.max(0, ms - 50);
      simulated += Math.max(0, 4 * ms - 50);
    }
    console.log(`task ${ms.toFixed(0)} ms at ${startMs.toFixed(0)} ms (about ${(ms / slowdown).toFixed(0)} ms unthrottled)`);
    const inside = onMain.filter((e) => e !== task && e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur && e.dur >= 2000)
      .sort((a, b) => b.dur - a.dur).slice(0, 8);
    for (const e of inside) {
      const data = e.args?.data || e.args?.beginData || {};
      const what = data.url || data.functionName || data.frame || '';
      console.log(`    ${(e.dur / 1000).toFixed(1).padStart(7)} ms  ${e.name} ${path.basename(String(what))}`);
    }
    const self = new Map();
    cpu.samples.forEach((id, i) => {
      if (sampleTimes[i] < task.ts || sampleTimes[i] > task.ts + task.dur) return;
      const key = withCallers(id);
      self.set(key, (self.get(key) || 0) + (cpu.timeDeltas[i] || 0));
    });
    for (const [key, us] of [...self].sort((a, b) => b[1] - a[1]).slice(0, ms > 100 ? 16 : 6))
      console.log(`    ${(us / 1000).toFixed(1).padStart(7)} ms  self in ${key}`);
  }
  console.log(`figure: ${tasks.length} tasks of ${longMs} ms or more; blocking time from the first paint on ${blocking.toFixed(0)} ms ` +
    `(CPU ${slowdown}× slower, measured)` + (slowdown === 1 ? `, ${simulated.toFixed(0)} ms with each counted 4× as long (the mobile preset's simulation)` : ''));
} catch (error) {
  failed = true;
  console.error(`profile_start: ${error.stack || error}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profileDir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
