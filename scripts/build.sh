#!/usr/bin/env bash
# Configures and builds Orvanta in build/. Arguments go to the configure step, which runs when
# build/ is new or arguments are given; a plain configure builds the program alone (no tests, no
# asset generators), and scripts/test.sh asks for those with -DORVANTA_TESTS=ON and friends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [[ ! -f build/build.ninja || $# -gt 0 ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build build --parallel "$(nproc)"
