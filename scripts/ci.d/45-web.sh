#!/usr/bin/env bash
# The web page: built with emscripten (scripts/web.sh), held to its transfer budget, then driven
# in Debian's headless chromium through puppeteer-core (tests/web/page_test.mjs) and compared
# with what the native build makes from the same art and music, and measured by Lighthouse
# (tests/web/lighthouse.mjs) served with gzip. The screenshots and Lighthouse's reports go to
# build-web/screenshots. A machine where the browser cannot start fails here with the reason.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
fail() { echo "web: $*" >&2; exit 1; }

"$root/scripts/web.sh"
build=$root/build-web
site=$build/site
# Everything the page may fetch, the service worker's copies of both stills and every icon
# included (a first visit fetches less).
packed=0
for file in "$site"/*; do
  packed=$((packed + $(gzip -9c "$file" | wc -c)))
done
echo "figure: the page's files total $packed bytes with gzip"
# A page is passed around as a link: what a listener's browser fetches stays small.
(( packed <= 2500 * 1000 )) || fail "the page transfers $packed bytes with gzip, above 2.5 MB"

# The native references: the first frame (on Mesa through SDL's offscreen driver), track 1, and
# the end of track 1 with the start of track 2.
buildPreset tests web_reference_frame web_reference_sound
reference=$build/reference
mkdir -p "$reference" "$build/screenshots"
SDL_VIDEODRIVER=offscreen "$tree/tests/web/web_reference_frame" "$reference/frame.rgba"
"$tree/tests/web/web_reference_sound" "$reference"

(cd "$root/tests/web" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error) ||
  fail "npm could not install the test's packages (tests/web/package-lock.json)"
timeout 900 node "$root/tests/web/page_test.mjs" "$site" "$reference" "$build/screenshots"
# Two Lighthouse runs (mobile and desktop presets), each bounded by its own load wait.
timeout 600 node "$root/tests/web/lighthouse.mjs" "$site" "$build/screenshots"
