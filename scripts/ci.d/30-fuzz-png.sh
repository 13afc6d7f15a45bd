#!/usr/bin/env bash
# Fuzzes the PNG decoder for a bounded time (ORVANTA_FUZZ_SECONDS, 60 by default) in its own
# clang build with ASan + UBSan. Seeds: generated PNGs of every layout, the test fixtures and
# the program's own images. A crash, a sanitizer report or an input that runs longer than 10 s
# fails the stage; the input is kept in build-fuzz/png-crashes/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-fuzz"
seconds=${ORVANTA_FUZZ_SECONDS:-60}

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVANTA_SANITIZE=address -DORVANTA_FUZZ=ON -DORVANTA_TESTS=ON -DORVANTA_BENCH=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target png_decoder_fuzzer make_png_fixtures

seeds="$build/png-seeds"
corpus="$build/png-corpus"
crashes="$build/png-crashes"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$crashes"
"$build/tests/gfx/make_png_fixtures" seeds "$seeds"
shopt -s nullglob
for png in "$root"/tests/gfx/fixtures/*.png "$root"/tests/gfx/fixtures/fuzz-regressions/* \
    "$root"/assets/images/*.png; do
  cp "$png" "$seeds/"
done

# libpng's warnings go to stderr on every malformed chunk; only the fuzzer's own lines matter.
"$build/tests/gfx/png_decoder_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
  -dict="$root/tests/gfx/png.dict" -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$seeds" 2>&1 | grep -v '^libpng warning'
