#!/usr/bin/env bash
# Installs what is missing (the test, fuzzing and generator packages too), builds with the tests
# and the asset generators, and runs the whole test suite headless: unit tests on SDL's offscreen
# video and disk/dummy audio drivers, end-to-end tests on their own Xvfb with a window manager.
# Every extra stage of scripts/ci.d (sanitizer builds, the fuzzer) runs, whatever the others did;
# the main ctest run comes last with its summary, and the script then fails if a stage or ctest
# failed, naming the stages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" build test generators windows web
"$root/scripts/build.sh" -DORVANTA_TESTS=ON -DORVANTA_BENCH=ON -DORVANTA_TOOLS=ON

failed=()
for stage in "$root"/scripts/ci.d/*.sh; do
  [[ -e "$stage" ]] || continue
  name=$(basename "$stage")
  echo "== $name"
  bash "$stage" || { code=$?; echo "== $name failed (exit $code)"; failed+=("$name"); }
done

echo "== ctest"
status=0
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600 || status=$?
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "test: failed stages: ${failed[*]}" >&2
  exit 1
fi
exit "$status"
