#!/usr/bin/env bash
# Builds the web page: build-web/ with index.html, orvanta.js and orvanta.wasm (and the page's
# icon), every track and picture inside orvanta.wasm, and the mixer for the page's audio thread,
# orvanta-mixer.js and orvanta-mixer.wasm. Serve the folder over HTTP and open
# index.html; a page opened from a file cannot load its WebAssembly.
#
#   scripts/web.sh [configure arguments...]
#
# It installs the Debian packages that are missing first. The libraries come from
# scripts/web-deps.sh (Debian's source packages, built once into ~/.cache/orvanta).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-web
# Emscripten's JavaScript tools need Debian's node modules (acorn), which a node from elsewhere
# does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
"$root/scripts/deps.sh" web

prefix=$("$root/scripts/web-deps.sh" | tail -n 1)
# The tree is the preset "web" of CMakePresets.json, configured afresh on every run as every
# tree is; configure arguments given here go on top of it for this run.
export ORVANTA_WEB_PREFIX=$prefix
log=$(mktemp --tmpdir orvanta-configure.XXXXXX.log)
(cd "$root" && cmake --preset web "$@") >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; echo "web: configuring the 'web' tree failed" >&2; exit 1; }
rm -f "$log"
(cd "$root" && cmake --build --preset web --parallel "${ORVANTA_JOBS:-2}") | sed '/^ninja: no work to do\.$/d'
for file in index.html orvanta.js orvanta.wasm orvanta-mixer.js orvanta-mixer.wasm; do
  [[ -f $build/$file ]] || { echo "web: the build made no $build/$file" >&2; exit 1; }
done
raw=$(cat "$build"/{index.html,orvanta.js,orvanta.wasm,orvanta-mixer.js,orvanta-mixer.wasm,favicon.png} | wc -c)
packed=$(for file in index.html orvanta.js orvanta.wasm orvanta-mixer.js orvanta-mixer.wasm favicon.png; do gzip -9c "$build/$file"; done | wc -c)
echo "web: $build, $raw bytes ($packed with gzip)"
