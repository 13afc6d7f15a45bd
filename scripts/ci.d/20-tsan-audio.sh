#!/usr/bin/env bash
# The module engine's tests under ThreadSanitizer, in their own tree (build-tsan): the audio
# thread, the silent clock's thread and the main thread must share nothing unguarded.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
buildPreset tsan
cd "$root" && ctest --preset tsan
