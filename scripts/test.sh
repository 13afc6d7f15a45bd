#!/usr/bin/env bash
# Installs what is missing (the test, fuzzing, generator, package and Windows packages too),
# builds the "tests" tree (build-tests/: the tests, benchmarks and asset generators) and runs the
# whole test suite headless: unit tests on SDL's offscreen video and disk/dummy audio drivers,
# end-to-end tests on their own Xvfb with a window manager. Every extra stage of scripts/ci.d
# (sanitizer builds, the fuzzer, the package, Windows) runs, whatever the others did; the main
# ctest run comes last with its summary, and the script then fails if a stage or ctest failed,
# naming the stages.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$root"
"$root/scripts/deps.sh" build test generators package windows web

# The web and Windows libraries share nothing with the native tree, and most of their first build
# is spent in configure steps that run one compiler at a time: built from Debian's sources beside
# the native tree, that time overlaps its compiling. Each keeps a lock on its own cache, so the
# stages that use them later wait for these builds and then find the libraries built; what
# these builds said is shown before the stages, and a failure is the stage's to report.
libraryLogs=$(mktemp -d --tmpdir orvanta-libraries.XXXXXX)
"$root/scripts/web-deps.sh" >"$libraryLogs/web" 2>&1 &
webLibraries=$!
"$root/scripts/windows-deps.sh" "$defaultWindowsArch" >"$libraryLogs/windows" 2>&1 &
windowsLibraries=$!
buildPreset tests
for libraries in web windows; do
  pid=webLibraries
  [[ $libraries == windows ]] && pid=windowsLibraries
  wait "${!pid}" || echo "test: the $libraries libraries did not build here; their stage tries again"
  grep -v '^/' "$libraryLogs/$libraries" || true
done
rm -rf "$libraryLogs"

# A stage's number says when it runs; two stages with one number would run in an order nobody
# chose.
clashes=$(cd "$root/scripts/ci.d" && ls -- *.sh | sed -n 's/^\([0-9]*\)-.*/\1/p' | sort | uniq -d)
if [[ -n $clashes ]]; then
  echo "test: scripts/ci.d has more than one stage numbered $(echo $clashes)" >&2
  exit 1
fi

failed=()
for stage in "$root"/scripts/ci.d/*.sh; do
  [[ -e "$stage" ]] || continue
  name=$(basename "$stage")
  echo "== $name"
  bash "$stage" || { code=$?; echo "== $name failed (exit $code)"; failed+=("$name"); }
done

echo "== ctest"
status=0
ctest --preset tests --parallel "$jobs" || status=$?
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "test: failed stages: ${failed[*]}" >&2
  exit 1
fi
exit "$status"
