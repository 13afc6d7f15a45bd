#!/usr/bin/env bash
# Builds the web page: build-web/site/ is what a server serves, index.html with the program
# (orvanta.js and orvanta.wasm, every track and picture inside the latter), the mixer for the
# page's audio thread (orvanta-mixer.js, which the AudioWorklet loads, and orvanta-mixer.wasm),
# the still of the player's first frame that the page shows until the program draws (at 1× and
# 2×, drawn by the native renderer: web_still of the tests tree), the manifest, icons and the
# service worker that keeps the page for offline visits. Every file but index.html, sw.js and the
# manifest carries its content's hash in its name, so a server may let browsers keep those for a
# year. Serve the folder over HTTP and open index.html; a page opened from a file cannot load its
# WebAssembly.
#
#   scripts/web.sh [configure arguments...]
#
# It installs the Debian packages that are missing first. The libraries come from
# scripts/web-deps.sh (Debian's source packages, built once into ~/.cache/orvanta).
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=$root/build-web
site=$build/site
# shellcheck source=scripts/emscripten-env.sh
source "$root/scripts/emscripten-env.sh"
"$root/scripts/deps.sh" web build test generators

prefix=$("$root/scripts/web-deps.sh" | tail -n 1)
# The tree is the preset "web" of CMakePresets.json, configured afresh on every run as every
# tree is; configure arguments given here go on top of it for this run.
export ORVANTA_WEB_PREFIX=$prefix
log=$(mktemp --tmpdir orvanta-configure.XXXXXX.log)
(cd "$root" && cmake --preset web "$@") >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; echo "web: configuring the 'web' tree failed" >&2; exit 1; }
rm -f "$log"
(cd "$root" && cmake --build --preset web --parallel "${ORVANTA_JOBS:-2}") | sed '/^ninja: no work to do\.$/d'
for file in orvanta.js orvanta.wasm orvanta-mixer.js orvanta-mixer.wasm; do
  [[ -f $build/$file ]] || { echo "web: the build made no $build/$file" >&2; exit 1; }
done

# The still, from the same renderer, natively (offscreen: no display needed).
buildPreset tests web_still
mkdir -p "$build/still"
SDL_VIDEODRIVER=offscreen "$tree/tests/web/web_still" "$build/still/still.png" "$build/still/still@2x.png"

node "$root/web/stage.mjs" "$build" "$build/still" "$site" >/dev/null
raw=$(cat "$site"/* | wc -c)
packed=$(for file in "$site"/*; do gzip -9c "$file"; done | wc -c)
echo "web: $site, $raw bytes ($packed with gzip)"
