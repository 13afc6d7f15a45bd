#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite headless: unit tests on SDL's
# offscreen video and disk/dummy audio drivers, end-to-end tests on their own Xvfb with a window
# manager. Ends with ctest's summary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
