// Where the page's main thread goes a frame while it plays, from a Chrome trace of a stretch of
// play: the page's own work (its script and WebAssembly, and the style and layout its DOM
// writes cause) apart from the browser's (painting, compositing, and with software compositing
// reading the WebGL canvas back), and how busy every other thread of the browser was.
//
// Each traced event on the page's main thread counts its self time (its length less that of
// the events inside it) to its own class when its name has one, else to the class of the event
// around it: a collection in the middle of a function call is the page's script, a style
// recalculation that script forced is style and layout, whatever runs outside both is the
// browser's.
export const tracedCategories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel'];

const classes = new Map([
  ...['FunctionCall', 'EvaluateScript', 'RunMicrotasks', 'FireAnimationFrame', 'TimerFire', 'EventDispatch',
    'FireIdleCallback', 'v8.compile', 'v8.compileModule'].map((name) => [name, 'script']),
  ...['UpdateLayoutTree', 'RecalculateStyles', 'Layout'].map((name) => [name, 'layout']),
]);

// Events with a length, per thread ("pid:tid"), B/E pairs joined; and the threads' names.
function durations(events) {
  const names = new Map();
  const threads = new Map();
  const open = new Map();
  const add = (key, event) => {
    if (!threads.has(key)) threads.set(key, []);
    threads.get(key).push(event);
  };
  for (const e of events) {
    const key = `${e.pid}:${e.tid}`;
    if (e.ph === 'M' && e.name === 'thread_name') names.set(key, e.args.name);
    else if (e.ph === 'X' && e.dur > 0) add(key, { name: e.name, start: e.ts, end: e.ts + e.dur });
    else if (e.ph === 'B') {
      if (!open.has(key)) open.set(key, []);
      open.get(key).push(e);
    } else if (e.ph === 'E') {
      const began = open.get(key)?.pop();
      if (began && e.ts > began.ts) add(key, { name: began.name, start: began.ts, end: e.ts });
    }
  }
  return { names, threads };
}

// Self time by class and by "class name", and the busy time (the outermost events' union), in µs.
function selfTimes(list) {
  list.sort((a, b) => a.start - b.start || b.end - a.end);
  const byClass = new Map();
  const byName = new Map();
  let busy = 0;
  const stack = [];
  const close = (event) => {
    const self = Math.max(0, event.end - event.start - event.inner);
    byClass.set(event.kind, (byClass.get(event.kind) || 0) + self);
    const key = `${event.kind} ${event.name}`;
    byName.set(key, (byName.get(key) || 0) + self);
  };
  for (const event of list) {
    while (stack.length && stack[stack.length - 1].end <= event.start) close(stack.pop());
    const parent = stack[stack.length - 1];
    // An event that outlasts the one around it (a rounding of the clock) ends with it.
    const end = parent ? Math.min(event.end, parent.end) : event.end;
    if (end <= event.start) continue;
    const entry = { name: event.name, start: event.start, end, inner: 0, kind: classes.get(event.name) || parent?.kind || 'browser' };
    if (parent) parent.inner += end - event.start;
    else busy += end - event.start;
    stack.push(entry);
  }
  while (stack.length) close(stack.pop());
  return { byClass, byName, busy };
}

// The trace (its JSON) over `frames` frames of the page: per frame, in ms, the page's main
// thread split (script, layout, browser, total, and the browser's largest parts) and the other
// threads' busy time.
export function splitFrames(traceJson, frames) {
  const trace = JSON.parse(traceJson);
  const { names, threads } = durations(trace.traceEvents || trace);
  // The page's main thread: the renderer's main thread that ran the most script.
  let main = null;
  let mostScript = -1;
  for (const [key, list] of threads) {
    if (names.get(key) !== 'CrRendererMain') continue;
    const script = list.filter((e) => classes.get(e.name) === 'script').length;
    if (script > mostScript) {
      main = key;
      mostScript = script;
    }
  }
  const perFrame = (us) => us / 1000 / frames;
  const page = main ? selfTimes(threads.get(main)) : { byClass: new Map(), byName: new Map(), busy: 0 };
  const browserParts = [...page.byName].filter(([key]) => key.startsWith('browser ')).sort((a, b) => b[1] - a[1])
    .slice(0, 6).map(([key, us]) => [key.slice('browser '.length), perFrame(us)]);
  const others = [];
  for (const [key, list] of threads) {
    if (key === main) continue;
    others.push([names.get(key) || key, perFrame(selfTimes(list).busy)]);
  }
  others.sort((a, b) => b[1] - a[1]);
  const script = perFrame(page.byClass.get('script') || 0);
  const layout = perFrame(page.byClass.get('layout') || 0);
  const browser = perFrame(page.byClass.get('browser') || 0);
  return { script, layout, own: script + layout, browser, total: script + layout + browser, browserParts, others: others.slice(0, 6) };
}

// One line for a figure: the page's own work, the browser's, the total, and where else the
// browser worked.
export function describeSplit(split) {
  const ms = (value) => value.toFixed(2);
  return `the page's own work ${ms(split.own)} ms a frame (script and WebAssembly ${ms(split.script)}, style and layout ${ms(split.layout)}), ` +
    `the browser's ${ms(split.browser)} (${split.browserParts.map(([name, value]) => `${name} ${ms(value)}`).join(', ')}), ` +
    `${ms(split.total)} in all on the page's main thread; other threads: ${split.others.map(([name, value]) => `${name} ${ms(value)}`).join(', ')}`;
}

// Traces `page` while `play` runs and splits the trace over the frames that `countFrames` (in the
// page counts meanwhile (and the seconds they took).
export async function traceFrames(page, countFrames, play) {
  const at = () => page.evaluate(`[(${countFrames})(), performance.now()]`);
  await page.tracing.start({ categories: tracedCategories });
  const [frames0, ms0] = await at();
  await play();
  const [frames1, ms1] = await at();
  const trace = await page.tracing.stop();
  const frames = frames1 - frames0;
  return { frames, seconds: (ms1 - ms0) / 1000, ...splitFrames(Buffer.from(trace).toString('utf8'), Math.max(1, frames)) };
}
