// Keeps the page's files for the next visit, with or without a network. The build puts the list
// of the files (pageFiles, every name but the page's own carrying its content's hash) and a
// version made from all of them (pageVersion) in front of this.
//
// A file with a hash in its name never changes: it comes from the cache when there, else from
// the network. The page itself (and the manifest) is asked of the network first, so that a new
// build is seen as soon as it is up, and taken from the cache when the network does not answer.
const cacheName = `orvanta-${pageVersion}`;
const hashed = /\.[0-9a-f]{10}\.[a-z0-9]+$/;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(['./', ...pageFiles])).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name.startsWith('orvanta-') && name !== cacheName) await caches.delete(name);
    await self.clients.claim();
  })());
});

async function cacheFirst(request) {
  const cache = await caches.open(cacheName);
  const kept = await cache.match(request);
  if (kept) return kept;
  const response = await fetch(request);
  if (response.ok) cache.put(request, response.clone());
  return response;
}

async function networkFirst(request) {
  const cache = await caches.open(cacheName);
  try {
    const response = await fetch(request);
    if (response.ok) cache.put(request, response.clone());
    return response;
  } catch (offline) {
    const kept = await cache.match(request, { ignoreSearch: true }) || (request.mode === 'navigate' && await cache.match('./'));
    if (kept) return kept;
    throw offline;
  }
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== location.origin) return;
  event.respondWith(hashed.test(url.pathname) ? cacheFirst(event.request) : networkFirst(event.request));
});
