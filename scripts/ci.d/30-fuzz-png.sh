#!/usr/bin/env bash
# Fuzzes the PNG decoder for a bounded time (ORVANTA_FUZZ_SECONDS, 60 by default) in its own
# clang build with ASan + UBSan (the "fuzz" tree, build-fuzz/). Seeds: generated PNGs of every
# layout, the test fixtures and the program's own images. A crash, a sanitizer report or an
# input that runs longer than 10 s fails the stage; the input is kept in build-fuzz/png-crashes/.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
seconds=${ORVANTA_FUZZ_SECONDS:-60}
buildPreset fuzz
build=$tree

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
