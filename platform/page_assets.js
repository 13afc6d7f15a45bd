// The page's assets that the program does not carry (app/CMakeLists.txt: the tracks and the
// double-size images), fetched as files of their own; put in front of the program's
// glue, asked for by platform/resources_page.cpp. The staged page lists them in pageAssetFiles
// (web/stage.mjs): "TYPE ID" → the file's plain name, which Module.locateFile turns into the
// staged one.
//
// When the program first asks for one (its download done, the still long shown: these fetches
// do not compete with the still for the network), the first track, which the player is made with,
// is fetched, and with it the double-size images where the canvas has more than 400 device pixels
// a side (the program then draws with them: gfx/frame_renderer.h). The other tracks come one
// after another once the player shows, in playing order.
Module['pageAssets'] = (() => {
  const names = (typeof pageAssetFiles === 'object' && pageAssetFiles) || {};
  const keys = Object.keys(names);
  const frameUnits = 400;
  const arrived = new Map();
  const failed = new Set();
  const taken = new Set();
  const started = new Map();
  const locate = (name) => (Module['locateFile'] ? Module['locateFile'](name, '') : name);

  function fetchAsset(key) {
    if (!started.has(key)) {
      started.set(key, fetch(locate(names[key]))
        .then((response) => {
          if (!response.ok) throw new Error(`HTTP ${response.status}`);
          return response.arrayBuffer();
        })
        .then((bytes) => { arrived.set(key, new Uint8Array(bytes)); })
        .catch((error) => {
          failed.add(key);
          console.warn(`orvanta: ${names[key]} did not load: ${error}`);
        }));
    }
    return started.get(key);
  }

  const doubleSize = keys.filter((key) => /@2x\.[^.]+$/.test(names[key]));
  const tracks = keys.filter((key) => key.startsWith('IT '));
  // Each fetch asked for in a task of its own: starting one costs the main thread a few
  // milliseconds on a slow phone, eighteen of them at once a long task.
  const fetchSoon = (key) => setTimeout(() => fetchAsset(key), 0);
  let begun = false;
  function begin() {
    if (begun) return;
    begun = true;
    if (tracks.length) fetchAsset(tracks[0]);
    const canvas = document.getElementById('canvas');
    if (canvas && doubleSize.length) {
      const box = canvas.getBoundingClientRect();
      const ratio = window.devicePixelRatio || 1;
      if (Math.round(box.width * ratio) > frameUnits || Math.round(box.height * ratio) > frameUnits) doubleSize.forEach(fetchSoon);
    }
  }

  const known = (type, id) => {
    const key = `${type} ${id}`;
    return key in names ? key : null;
  };
  return {
    // The byte count of an asset that has come and is not taken yet; -1 otherwise. Asking for
    // one that nothing fetched yet starts its fetch.
    size(type, id) {
      begin();
      const key = known(type, id);
      if (!key || taken.has(key)) return -1;
      if (!arrived.has(key)) {
        fetchAsset(key);
        return -1;
      }
      return arrived.get(key).length;
    },
    // Copies the asset into the program's memory at `pointer` (size() bytes) and lets go of it.
    take(type, id, pointer) {
      const key = known(type, id);
      if (!key || !arrived.has(key)) return;
      HEAPU8.set(arrived.get(key), pointer);
      arrived.delete(key);
      taken.add(key);
    },
    // Whether the asset is one of the page's, not taken yet, and neither failed.
    arriving(type, id) {
      begin();
      const key = known(type, id);
      return key !== null && !taken.has(key) && !failed.has(key);
    },
    // The player shows: the tracks, one after another.
    playerShows() {
      (async () => {
        for (const key of tracks) await fetchAsset(key);
      })();
    },
  };
})();

