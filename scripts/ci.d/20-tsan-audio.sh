#!/usr/bin/env bash
# The module engine's tests under ThreadSanitizer, in their own build tree (build-tsan): the
# audio thread, the silent clock's thread and the main thread must share nothing unguarded.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
if [[ ! -f build-tsan/build.ninja ]]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_SANITIZE=thread -DORVANTA_TESTS=ON \
    -DORVANTA_BENCH=OFF
fi
cmake --build build-tsan --parallel 2 --target module_engine_test
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest --test-dir build-tsan --output-on-failure --timeout 300 -R '^Engine(OnDisk|WithoutDevice|LosingItsDevice)\.'
