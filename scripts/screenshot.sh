#!/usr/bin/env bash
# Takes the README's screenshot (docs/screenshot.png) from the real program: builds it, runs it on
# a private Xvfb display with openbox and no sound, lets the music play for eight seconds with the
# pointer away from the window, and grabs the window's 400 x 400 pixels, or at a desktop scale
# (ORVANTA_SCALE) its round(400 x scale) pixels.
# Usage: scripts/screenshot.sh [output.png] [scale]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshot.png}
export ORVANTA_SCALE=${2:-1}
"$root/scripts/deps.sh" build test
"$root/scripts/build.sh" >/dev/null

source "$root/scripts/private-desktop.sh"
startDesktop 120 1920x1200
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null timeout 120 "$root/build/app/orvanta" 2>"$work/stderr" &
pids+=($!)

# The client window's line reads: 0x… "Orvanta": ("orvanta" "orvanta")  400x400+0+0  +X+Y
geometry=""
for _ in $(seq 100); do
  geometry=$(timeout 5 xwininfo -root -tree 2>/dev/null | sed -n 's/.*"Orvanta": ("orvanta" "orvanta")  *\([0-9]*x[0-9]*\)[-+0-9]*  *+\([-0-9]*\)+\([-0-9]*\).*/\1+\2+\3/p' | head -n1)
  [[ -n $geometry ]] && break
  sleep 0.1
done
[[ -n $geometry ]] || { echo "screenshot: the window did not appear" >&2; cat "$work/stderr" >&2; exit 1; }

timeout 10 xdotool mousemove 0 0
sleep 8
mkdir -p "$(dirname "$out")"
timeout 30 import -window root -crop "$geometry" +repage "$out"
echo "screenshot: $out ($geometry)"
