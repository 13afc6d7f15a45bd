#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite headless: unit tests on SDL's
# offscreen video and disk/dummy audio drivers, end-to-end tests on their own Xvfb with a window
# manager. Extra stages (sanitizer builds, the fuzzer) run from scripts/ci.d first; the main
# ctest run comes last and ends with its summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
for stage in "$root"/scripts/ci.d/*.sh; do
  [[ -e "$stage" ]] || continue
  echo "== $(basename "$stage")"
  bash "$stage"
done
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
