// The page on a phone: 360 × 740 CSS pixels at three device pixels each, touch only, then
// turned on its side. The player fits the viewport with nothing to scroll sideways, its drawing
// buffer has the device's pixels, a tap on each button does what a click does, and a drag on
// the volume and seek bars moves them.

// The point at (x, y) of the player's 400-unit square, on the page.
async function at(page, x, y) {
  const box = await (await page.$('#player')).boundingBox();
  return { x: box.x + (x * box.width) / 400, y: box.y + (y * box.height) / 400 };
}

async function tap(page, x, y) {
  const point = await at(page, x, y);
  await page.touchscreen.tap(point.x, point.y);
}

async function drag(page, from, to) {
  const start = await at(page, ...from);
  const end = await at(page, ...to);
  await page.touchscreen.touchStart(start.x, start.y);
  for (let step = 1; step <= 8; ++step)
    await page.touchscreen.touchMove(start.x + ((end.x - start.x) * step) / 8, start.y + ((end.y - start.y) * step) / 8);
  await page.touchscreen.touchEnd();
}

// Where the player stands in the viewport, whether the page scrolls sideways, and the canvas's
// drawing buffer against the device pixels it covers.
async function fit(page) {
  return page.evaluate(() => {
    const box = document.getElementById('player').getBoundingClientRect();
    const canvas = document.getElementById('canvas');
    const shown = canvas.getBoundingClientRect();
    return {
      left: box.left, top: box.top, right: box.right, bottom: box.bottom,
      viewport: [innerWidth, innerHeight],
      sideways: document.documentElement.scrollWidth - innerWidth,
      buffer: [canvas.width, canvas.height],
      devicePixels: [Math.round(shown.width * devicePixelRatio), Math.round(shown.height * devicePixelRatio)],
    };
  });
}

function fits(f) {
  return f.left >= 0 && f.top >= 0 && f.right <= f.viewport[0] && f.bottom <= f.viewport[1] && f.sideways <= 0 &&
    f.buffer[0] === f.devicePixels[0] && f.buffer[1] === f.devicePixels[1];
}

const describe = (f) => `player ${f.left.toFixed(0)},${f.top.toFixed(0)} to ${f.right.toFixed(0)},${f.bottom.toFixed(0)} ` +
  `in ${f.viewport.join(' × ')}, ${f.sideways} px sideways scroll, buffer ${f.buffer.join(' × ')} for ${f.devicePixels.join(' × ')} device pixels`;

export async function phoneCases(browser, url, kit) {
  const { check, figure, waitFor, playFrames } = kit;
  const page = await browser.newPage();
  try {
    await page.setViewport({ width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await kit.instrumentPage(page);
    await page.goto(url);
    if (!(await waitFor(page, () => performance.getEntriesByName('first-frame').length > 0, 'the phone page draws its first frame'))) return;
    await playFrames(page, 2);
    const upright = await fit(page);
    figure(`phone upright: ${describe(upright)}`);
    check(fits(upright), 'on a 360 × 740 phone at DPR 3 the player fits, nothing scrolls sideways, the buffer has the device pixels');

    await tap(page, 200, 250);
    check(await waitFor(page, () => document.getElementById('cue').hidden && navigator.mediaSession.playbackState === 'playing', 'a tap starts the music'),
      'a tap on the player starts the music');
    const state = () => page.evaluate(() => [navigator.mediaSession.playbackState, navigator.mediaSession.metadata?.title || '']);
    const [, first] = await state();
    // Each button by a tap in its middle: [what, x, y, what must follow].
    const buttons = [
      ['pause', 25, 25, (s) => s[0] === 'paused'],
      ['play', 25, 25, (s) => s[0] === 'playing'],
      ['next', 105, 25, (s) => s[1] !== first],
      ['previous', 65, 25, (s) => s[1] === first],
      ['–', 345, 25, (s) => s[0] === 'paused'],
    ];
    for (const [name, x, y, follows] of buttons) {
      await tap(page, x, y);
      let now = await state();
      const deadline = Date.now() + kit.deadlineMs;
      while (!follows(now) && Date.now() < deadline) {
        await playFrames(page, 1);
        now = await state();
      }
      check(follows(now), `a tap on ${name} answers (${now.join(', ')})`);
    }
    await tap(page, 375, 25);
    check(await waitFor(page, () => !document.getElementById('cue').hidden, 'a tap on × shows the cue'), 'a tap on × stops the music to the cue');
    await tap(page, 200, 250);
    await waitFor(page, () => navigator.mediaSession.playbackState === 'playing', 'a tap on the cue plays again');

    // The volume bar from its right end to its left, and back to the middle; the program shows
    // the level it took in the page's own volume control.
    const level = () => page.evaluate(() => Number(document.getElementById('volume').value));
    await drag(page, [238, 25], [150, 25]);
    check(await waitFor(page, () => Number(document.getElementById('volume').value) === 0, 'a drag to the left turns the volume down'),
      'a drag along the volume bar to its left end turns the volume to nothing');
    await drag(page, [162, 25], [200, 25]);
    await waitFor(page, () => Number(document.getElementById('volume').value) > 0, 'a drag to the middle turns it up');
    figure(`volume after the drags: ${await level()} of 100`);
    check(Math.abs((await level()) - 50) <= 5, 'a drag to the middle of the volume bar sets half the volume');

    const reports = await page.evaluate(() => testSession.positions.length);
    await drag(page, [20, 50], [200, 50]);
    check(await waitFor(page, (n) => testSession.positions.slice(n).some((p) => Math.abs(p.position / p.duration - 0.5) < 0.03), 'a drag on the seek bar', reports),
      'a drag along the seek bar to its middle moves the music there');

    // A turn of the phone.
    await page.setViewport({ width: 740, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await playFrames(page, 3);
    const turned = await fit(page);
    figure(`phone turned: ${describe(turned)}`);
    check(fits(turned), 'turned on its side the player still fits, nothing scrolls sideways, the buffer follows');
    await tap(page, 25, 25);
    check(await waitFor(page, () => navigator.mediaSession.playbackState === 'paused', 'a tap on pause, turned'), 'turned, a tap on pause still answers');
  } finally {
    await page.close();
  }
}
