#!/usr/bin/env bash
# The real executable's command line, without a display or sound: --help and --version print
# and exit 0 without starting anything, a wrong command line is one line on stderr and exit 2,
# and an export that cannot finish (a file already there, a folder that cannot be made, a disk
# that fills up) says so, exits 1 and leaves no file behind, not even a temporary one.
# Usage: cli_test.sh <orvanta executable>
source "$(dirname "$0")/scratch.sh"
orvanta=$1
work=$scratch
# Runs the program with no display, so that starting the player instead would fail or stall.
run() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy timeout 60 "$orvanta" "$@" \
    >"$work/out" 2>"$work/err" || status=$?
}

run --help
[[ $status -eq 0 ]] || fail "--help exits $status"
[[ $(head -n1 "$work/out") == "Usage: orvanta [OPTION]..." ]] || fail "--help prints: $(head -n1 "$work/out")"
[[ ! -s $work/err ]] || fail "--help writes to stderr: $(cat "$work/err")"
run --version
[[ $status -eq 0 && $(head -n1 "$work/out") =~ ^orvanta\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "--version exits $status and prints: $(head -n1 "$work/out")"
if [[ -w /dev/full ]]; then
  status=0
  timeout 60 "$orvanta" --help >/dev/full 2>/dev/null || status=$?
  [[ $status -eq 1 ]] || fail "--help into a full device exits $status"
fi

for args in "--fullscreen" "-v" "track.it" "--force" "--export"; do
  # shellcheck disable=SC2086
  run $args
  [[ $status -eq 2 ]] || fail "'$args' exits $status, not 2"
  [[ ! -s $work/out && $(wc -l <"$work/err") -eq 1 ]] || fail "'$args' does not print exactly one line on stderr"
  grep -q "^orvanta: " "$work/err" || fail "'$args': $(cat "$work/err")"
done

# The first file is there already: nothing is written, and it is kept as it was.
album=$work/album
mkdir "$album"
echo "keep me" >"$album/01 - First Light.flac"
run --export "$album"
[[ $status -eq 1 ]] || fail "export over an existing file exits $status"
grep -q "01 - First Light.flac exists" "$work/err" || fail "no word of the existing file: $(cat "$work/err")"
[[ $(cat "$album/01 - First Light.flac") == "keep me" ]] || fail "the existing file was changed"
[[ $(find "$album" -mindepth 1 | wc -l) -eq 1 ]] || fail "files were written: $(ls -A "$album")"

# The folder lies under a regular file.
touch "$work/plain"
run --export "$work/plain/album"
[[ $status -eq 1 && $(wc -l <"$work/err") -eq 1 ]] || fail "export under a file exits $status: $(cat "$work/err")"
grep -q "cannot make the folder" "$work/err" || fail "export under a file: $(cat "$work/err")"

# A disk that fills up: the size limit fails every write past 256 KiB with EFBIG (its signal
# ignored, as the limit would otherwise end the process).
full=$work/full
status=0
(trap '' XFSZ; ulimit -f 256; exec env -u DISPLAY timeout 120 "$orvanta" --export "$full") \
  >"$work/out" 2>"$work/err" || status=$?
[[ $status -eq 1 ]] || fail "export onto a full disk exits $status: $(cat "$work/err")"
grep -q "cannot write .*01 - First Light.flac: File too large" "$work/err" || fail "full disk: $(cat "$work/err")"
[[ -z $(ls -A "$full") ]] || fail "a full disk leaves files behind: $(ls -A "$full")"
echo "command line and failed exports behave"
