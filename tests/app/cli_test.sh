#!/usr/bin/env bash
# The real executable's command line, without a display or sound: --help and --version print
# and exit 0 without starting anything, a wrong command line is one line on stderr and exit 2,
# and an export that cannot finish (a file already there, a folder that cannot be made, a name
# in the way, too little room, a disk that fills up, a signal) says so, exits 1 and leaves the
# folder as it was plus the tracks it completed, not even a temporary file.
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

# Only the folder's own entries, one a line, sorted, hidden ones included.
entries() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort; }

# Failures that can be known before the first file: nothing is written or replaced, whichever
# track they concern. With --force a folder in the way of the last track; a folder path whose
# last track's name still fits but whose temporary name does not.
album=$work/in-the-way
mkdir -p "$album/08 - The Long Way Home.flac"
echo "keep me" >"$album/01 - First Light.flac"
run --export "$album" --force
[[ $status -eq 1 ]] || fail "export with a folder in the way exits $status"
grep -q "08 - The Long Way Home.flac is in the way" "$work/err" || fail "folder in the way: $(cat "$work/err")"
[[ $(cat "$album/01 - First Light.flac") == "keep me" ]] || fail "a folder in the way of track 8 let track 1 be replaced"
[[ $(entries "$album" | wc -l) -eq 2 ]] || fail "folder in the way: files were written: $(entries "$album")"

deep=$work/deep
while (( ${#deep} < 4000 )); do deep+=/$(printf 'd%.0s' {1..60}); done
deep+=/$(printf 'e%.0s' $(seq $((4064 - ${#deep} - 1))))
[[ ${#deep} -eq 4064 ]] || fail "the deep folder is ${#deep} long"
run --export "$deep"
[[ $status -eq 1 ]] || fail "export into a folder too deep for its temporary names exits $status"
grep -q "File name too long" "$work/err" || fail "too deep: $(cat "$work/err")"
[[ -z $(entries "$deep") ]] || fail "too deep: files were written: $(entries "$deep")"

# Too little room: a file system of 40 MB, less than the album's sound at its PCM size, in a
# mount namespace of its own (skipped where unprivileged ones are not allowed).
small=$work/small
mkdir "$small"
status=0
env -u DISPLAY timeout 60 unshare --user --map-root-user --mount sh -c \
  'mount -t tmpfs -o size=40m tmpfs "$1" && exec "$2" --export "$1"' sh "$small" "$orvanta" \
  >"$work/out" 2>"$work/err" || status=$?
if grep -q "MB free" "$work/err"; then
  [[ $status -eq 1 ]] || fail "export onto a small disk exits $status"
  grep -q "nothing was written" "$work/err" || fail "small disk: $(cat "$work/err")"
else
  echo "skipped: no mount namespace for the small disk ($(head -n1 "$work/err"))"
fi

# A disk that fills up: the size limit fails every write past 256 KiB with EFBIG, and the
# program takes SIGXFSZ as the failed write it announces, not as the end.
full=$work/full
status=0
(ulimit -f 256; exec env -u DISPLAY timeout 120 "$orvanta" --export "$full") \
  >"$work/out" 2>"$work/err" || status=$?
[[ $status -eq 1 ]] || fail "export onto a full disk exits $status: $(cat "$work/err")"
grep -q "cannot write .*01 - First Light.flac: File too large" "$work/err" || fail "full disk: $(cat "$work/err")"
[[ -z $(ls -A "$full") ]] || fail "a full disk leaves files behind: $(ls -A "$full")"

# Standard error whose reader has gone: what is written there fails, the program goes on to its
# own exit code (SIGPIPE would end it with 141 and leave the temporary files).
exec {closed}> >(:)
wait $! 2>/dev/null || true
status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$orvanta" 2>&$closed || status=$?
[[ $status -eq 1 ]] || fail "without a display, into a closed stderr, exits $status, not 1"
status=0
(ulimit -f 256; exec env -u DISPLAY timeout 120 "$orvanta" --export "$work/closed") 2>&$closed || status=$?
[[ $status -eq 1 ]] || fail "a failed export into a closed stderr exits $status, not 1"
[[ -z $(ls -A "$work/closed") ]] || fail "a failed export into a closed stderr leaves $(ls -A "$work/closed")"
exec {closed}>&-

# Interrupted once track 1 is complete: it stays, the track being written and every temporary
# file go, and so do the temporaries an earlier export killed outright left; other files stay.
# With --force (SIGHUP's turn) the track being written is still the old file afterwards.
stale=".03 - Copper Skies.flac.k1LLed"
for signal in INT TERM HUP; do
  album=$work/interrupted-$signal
  mkdir "$album"
  touch "$album/$stale" "$album/.notes" "$album/.01 - First Light.flac.toolong"
  force=()
  kept=()
  if [[ $signal == HUP ]]; then
    force=(--force)
    kept=("02 - Glass Harbour.flac")
    echo "keep me" >"$album/02 - Glass Harbour.flac"
  fi
  env -u DISPLAY timeout 240 "$orvanta" --export "$album" "${force[@]}" >"$work/out" 2>"$work/err" &
  exporter=$!
  for _ in $(seq 1200); do
    grep -q '\[1/8\]' "$work/err" || { kill -0 $exporter 2>/dev/null && sleep 0.1 && continue; }
    break
  done
  grep -q '\[1/8\]' "$work/err" || fail "SIG$signal: track 1 never completed: $(cat "$work/err")"
  kill -s "$signal" $exporter
  status=0
  wait $exporter || status=$?
  [[ $status -eq 1 ]] || fail "export interrupted by SIG$signal exits $status"
  grep -q "cannot write .*02 - Glass Harbour.flac: interrupted" "$work/err" || fail "SIG$signal: $(cat "$work/err")"
  grep -q "removed .*$stale, left by an earlier export" "$work/err" || fail "SIG$signal: no word of $stale"
  expected=$(printf '%s\n' ".01 - First Light.flac.toolong" ".notes" "01 - First Light.flac" "${kept[@]}" | LC_ALL=C sort)
  [[ $(entries "$album") == "$expected" ]] || fail "after SIG$signal the folder holds: $(entries "$album")"
  [[ $(head -c4 "$album/01 - First Light.flac") == fLaC ]] || fail "SIG$signal: track 1 is no FLAC file"
  [[ ${#kept[@]} -eq 0 || $(cat "$album/${kept[0]}") == "keep me" ]] || fail "SIG$signal: the replaced track 2 is neither old nor new"
done
echo "command line and failed exports behave"
