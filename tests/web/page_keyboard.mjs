// The keyboard path and what a screen reader hears: Tab reaches play/pause, previous, next,
// volume and seek in that order, each named and with its state (the seek bar knowing the
// track's length before anything is heard), a key on each does what it says (and only that: the
// program does not take the key as well), and the title is announced in a live region when the
// track changes.

async function named(page, id) {
  return page.evaluate((id) => {
    const element = document.getElementById(id);
    return { name: element.getAttribute('aria-label'), value: element.value, text: element.getAttribute('aria-valuetext') };
  }, id);
}

async function accessibleNode(page, id) {
  const node = await page.accessibility.snapshot({ root: await page.$(`#${id}`), interestingOnly: false });
  return node ? { role: node.role, name: node.name, value: node.value, valuetext: node.valuetext } : null;
}

export async function keyboardCases(browser, url, kit) {
  const { check, figure, waitFor, playFrames } = kit;
  const page = await browser.newPage();
  try {
    await page.setViewport({ width: 480, height: 480, deviceScaleFactor: 1 });
    await kit.instrumentPage(page);
    await page.goto(url);
    if (!(await waitFor(page, () => !document.getElementById('play-pause').disabled, "the page's controls come alive with the program"))) return;
    // The audio thread's mixer starts at the first gesture; the track's length is known before.
    const seekMax = () => Number(document.getElementById('seek').getAttribute('aria-valuemax'));
    await waitFor(page, seekMax, "the seek bar gets the track's length before the first gesture");
    const lengthBefore = await page.evaluate(seekMax);
    check(lengthBefore > 0 && await page.evaluate(() => !document.getElementById('cue').hidden),
      `before the first gesture, with nothing heard, the seek bar knows the track's length (${lengthBefore} s)`);

    const order = [];
    for (let i = 0; i < 5; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    figure(`Tab order: ${order.join(', ')}`);
    check(order.join() === 'play-pause,previous,next,volume,seek', 'Tab reaches play/pause, previous, next, volume and seek in order');
    check(await page.evaluate(() => !document.getElementById('cue').hidden), 'Tab alone starts nothing');

    const nodes = {};
    for (const id of order) nodes[id] = await accessibleNode(page, id);
    // The seek bar's value as text is its aria-valuetext, which the browser hands to screen
    // readers; its own accessibility tree, as the protocol shows it, gives a slider's value text
    // only for a form field's value.
    const seekText = (await named(page, 'seek')).text || '';
    figure(`as a screen reader meets them: ${JSON.stringify(nodes)}, the seek bar's value text "${seekText}"`);
    check(nodes['play-pause']?.role === 'button' && nodes['play-pause'].name === 'Play' &&
      nodes.previous?.name === 'Previous track' && nodes.next?.name === 'Next track' &&
      nodes.volume?.role === 'slider' && nodes.volume.name === 'Volume' && Number(nodes.volume.value) === 50 &&
      nodes.seek?.role === 'slider' && nodes.seek.name === 'Position in the track' && /^0:00 of (?!0:00$)\d+:\d\d$/.test(seekText),
    'each control has its role, name and state');

    // Play/pause: Enter plays (the first gesture too), Space pauses, each once.
    await page.focus('#play-pause');
    await page.keyboard.press('Enter');
    check(await waitFor(page, () => navigator.mediaSession.playbackState === 'playing' && document.getElementById('cue').hidden &&
      document.getElementById('play-pause').getAttribute('aria-label') === 'Pause', 'Enter on play'), 'Enter on Play starts the music, and the button is Pause');
    await page.keyboard.press('Space');
    check(await waitFor(page, () => navigator.mediaSession.playbackState === 'paused' &&
      document.getElementById('play-pause').getAttribute('aria-label') === 'Play', 'Space on pause'), 'Space on Pause pauses once, and the button is Play');
    // By now the audio thread's mixer reports the length (a change would have been told the session).
    const heardLength = await page.evaluate(() => testSession.positions.at(-1)?.duration);
    check(Math.floor(heardLength) === lengthBefore, `the length shown before the gesture is the one the audio thread's mixer gives (${heardLength} s)`);
    await page.keyboard.press('Enter');
    await waitFor(page, () => navigator.mediaSession.playbackState === 'playing', 'Enter plays again');

    // Next and previous, and the title announced.
    const title = () => page.evaluate(() => navigator.mediaSession.metadata?.title || '');
    const first = await title();
    await page.focus('#next');
    await page.keyboard.press('Enter');
    await waitFor(page, (t) => (navigator.mediaSession.metadata?.title || '') !== t, 'Enter on next changes the track', first);
    const second = await title();
    const announced = await page.evaluate(() => {
      const region = document.getElementById('now-playing');
      return [region.getAttribute('aria-live'), region.textContent];
    });
    figure(`announced: "${announced[1]}" (aria-live ${announced[0]})`);
    check(second !== first && announced[0] === 'polite' && announced[1] === `Track 2: ${second}`, 'Enter on Next plays track 2, and its title is announced');
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    await page.keyboard.press('Enter');
    check(await waitFor(page, (t) => navigator.mediaSession.metadata?.title === t && document.getElementById('now-playing').textContent === `Track 1: ${t}`, 'Shift+Tab, Enter on previous', first),
      'Shift+Tab then Enter on Previous goes back to track 1, announced');

    // Volume: two steps down with the arrow keys, the knob on the canvas moving with it.
    await page.focus('#volume');
    const knob = { x: 150, y: 12, width: 100, height: 26 };
    const box = await (await page.$('#canvas')).boundingBox();
    const clip = { ...knob, x: box.x + knob.x, y: box.y + knob.y };
    const knobBefore = await kit.canvasPixels(page, clip);
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await playFrames(page, 3);
    const knobAfter = await kit.canvasPixels(page, clip);
    const volume = await named(page, 'volume');
    check(volume.value === '40' && kit.differs(knobBefore, knobAfter) > 0.01, `two arrow presses on Volume take it to 40 and move the knob (${volume.value})`);

    // Seek: Home, then six steps of five seconds.
    const reports = await page.evaluate(() => testSession.positions.length);
    await page.focus('#seek');
    await page.keyboard.press('Home');
    for (let i = 0; i < 6; ++i) await page.keyboard.press('ArrowRight');
    check(await waitFor(page, (n) => testSession.positions.slice(n).some((p) => Math.abs(p.position - 30) < 1.5), 'arrow keys on seek', reports),
      'Home and six arrow presses on the seek bar move the music to 0:30');
    const seek = await named(page, 'seek');
    figure(`seek bar after the keys: ${seek.text}`);
  } finally {
    await page.close();
  }
}
