// Installable and offline: the browser finds the manifest valid and the page installable, the
// service worker keeps the page's files on the first visit, and a second visit with the
// network cut (the server drops every connection) loads, draws and plays.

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
    check(kept.controlled && kept.files.some((f) => /orvanta\.[0-9a-f]{10}\.wasm$/.test(f)) && kept.files.includes('/'),
      'the service worker controls the page and keeps its files, the program and the page among them');

    const client = await page.createCDPSession();
    const manifest = await client.send('Page.getAppManifest');
    const parsed = manifest.data ? JSON.parse(manifest.data) : {};
    check(manifest.errors.length === 0 && parsed.name === 'Orvanta' && parsed.display === 'standalone' && parsed.theme_color && parsed.icons?.length > 0,
      `the manifest is valid: name, display standalone, theme colour, icons${manifest.errors.length ? ` (${JSON.stringify(manifest.errors)})` : ''}`);
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `the browser finds the page installable${installabilityErrors.length ? ` (${installabilityErrors.map((e) => e.errorId).join(', ')})` : ''}`);

    kit.network.cut = true;
    const served = kit.network.served.length;
    await page.reload();
    const drawn = await waitFor(page, () => performance.getEntriesByName('first-frame').length > 0, 'the offline visit draws its first frame');
    const box = await (await page.$('#canvas')).boundingBox();
    await page.mouse.click(box.x + 200, box.y + 250);
    await kit.playOn(page, kit.rate * 2);
    const peak = await kit.recentPeak(page, kit.rate);
    figure(`offline visit: ${kit.network.served.length - served} requests reached the server, peak ${peak.toFixed(0)}`);
    check(drawn && peak > 1000, 'the second visit, with the network cut, loads, draws and plays');
  } finally {
    kit.network.cut = false;
    await offlineBrowser.close();
  }
}
