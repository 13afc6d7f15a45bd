// Installable and offline: the browser finds the manifest valid and the page installable, the
// service worker keeps the page's files on the first visit (the audio thread's mixer among
// them), and a second visit with the network cut (the server drops every connection) loads,
// draws and plays the music as the native mixer renders it.

export async function offlineCases(url, kit) {
  const { check, figure, waitFor } = kit;
  // A first visit in a browser of its own, on a fresh profile.
  const offlineBrowser = await kit.freshBrowser('profile-offline');
  const page = await offlineBrowser.newPage();
  try {
    await page.setViewport({ width: 480, height: 480, deviceScaleFactor: 1 });
    await kit.instrumentPage(page);
    await page.goto(url);
    await waitFor(page, () => performance.getEntriesByName('first-frame').length > 0, 'the first visit draws its first frame');
    const kept = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const deadline = performance.now() + 90000;
      while (!navigator.serviceWorker.controller && performance.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
      const names = await caches.keys();
      const cache = names.length === 1 ? await caches.open(names[0]) : null;
      return { caches: names, files: cache ? (await cache.keys()).map((r) => new URL(r.url).pathname) : [], controlled: !!navigator.serviceWorker.controller };
    });
    figure(`service worker: ${kept.files.length} files kept in ${kept.caches.join(', ')}`);
    const keeps = (file) => kept.files.some((f) => f.replace(/\.[0-9a-f]{10}\./, '.') === `/${file}`);
    check(kept.controlled && kept.files.includes('/') && ['orvanta.js', 'orvanta.wasm', 'orvanta-mixer.js', 'orvanta-mixer.wasm'].every(keeps),
      "the service worker controls the page and keeps its files, the page, the program and the audio thread's mixer among them");

    const client = await page.createCDPSession();
    const manifest = await client.send('Page.getAppManifest');
    const parsed = manifest.data ? JSON.parse(manifest.data) : {};
    check(manifest.errors.length === 0 && parsed.name === 'Orvanta' && parsed.display === 'standalone' && parsed.theme_color && parsed.icons?.length > 0,
      `the manifest is valid: name, display standalone, theme colour, icons${manifest.errors.length ? ` (${JSON.stringify(manifest.errors)})` : ''}`);
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `the browser finds the page installable${installabilityErrors.length ? ` (${installabilityErrors.map((e) => e.errorId).join(', ')})` : ''}`);

    // The browser's own cache would serve the hashed files too: the second visit has only the
    // service worker's copies.
    await client.send('Network.clearBrowserCache');
    kit.network.cut = true;
    const served = kit.network.served.length;
    await page.reload();
    const drawn = await waitFor(page, () => performance.getEntriesByName('first-frame').length > 0, 'the offline visit draws its first frame');
    const from = await page.evaluate(() => testTap.left.length);
    const box = await (await page.$('#canvas')).boundingBox();
    await page.mouse.click(box.x + 200, box.y + 250);
    // Two seconds of sound from its first sample on, whenever the music starts: track 1 opens
    // softly, so a level is no measure of its first seconds; the native render is.
    const heard = await waitFor(page, (from, need) => {
      let total = 0;
      let first = -1;
      for (let c = from; c < testTap.left.length; ++c) {
        const [left, right] = [testTap.left[c], testTap.right[c]];
        if (first < 0) {
          const at = left.findIndex((v, i) => v !== 0 || right[i] !== 0);
          if (at >= 0) first = total + at;
        }
        total += left.length;
      }
      return first >= 0 && total - first >= need;
    }, 'the offline visit plays two seconds of sound', from, kit.rate * 2 + 4096);
    const result = kit.againstTrackOne(await kit.recordedSince(page, from));
    const peak = await kit.recentPeak(page, kit.rate);
    const reached = kit.network.served.slice(served);
    figure(`offline visit: ${reached.length} requests reached the server (${reached.join(', ')}), ` +
      `${result.compared / 2} frames compared with the native render of track 1, ${result.mismatches} samples differ, peak of the last second ${peak.toFixed(0)}`);
    check(drawn && heard && result.compared >= kit.rate * 2 * 2 && result.mismatches === 0,
      'the second visit, with the network cut, loads, draws and plays track 1 sample for sample as the native mixer renders it');
  } finally {
    kit.network.cut = false;
    await offlineBrowser.close();
  }
}
