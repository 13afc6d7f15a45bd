#!/usr/bin/env bash
# Endurance benchmark: the real program on a private Xvfb display with openbox for N minutes,
# driven by random input paced like a hand (every control clicked, the volume and seek bars and
# the window dragged, the wheel, keys 1 to 8, minimise and restore), sampling its resident
# memory, CPU, open file descriptors and threads every 10 s. Prints the series, then the
# least-squares slope of each and the change over the run. Sound goes to SDL's disk driver
# writing into /dev/null, so the program paces its audio in real time and nothing piles up.
# Exits non-zero when the program dies or stops answering before the end.
# Usage: scripts/soak.sh [minutes=60] [executable=build/app/orvanta]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-60}
[[ $minutes =~ ^[1-9][0-9]*$ ]] || { echo "soak: minutes must be a whole number from 1 on, not '$minutes'" >&2; exit 2; }
executable=${2:-}
if [[ -z $executable ]]; then
  "$root/scripts/deps.sh"
  "$root/scripts/build.sh" >/dev/null
  executable=$root/build/app/orvanta
fi

source "$root/scripts/private-desktop.sh"
trap 'echo "soak: stopped by a failing command at line $LINENO" >&2' ERR
# A copy, so that a rebuild during the run does not change what runs.
cp "$executable" "$work/orvanta"
startDesktop $((minutes * 60 + 120))
sleep 1

launched=$(date +%s)
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$work/orvanta" 2>"$work/stderr" &
program=$!
pids+=("$program")

window=""
for _ in $(seq 200); do
  window=$(timeout 5 xdotool search --onlyvisible --classname '^orvanta$' 2>/dev/null | head -n1 || true)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { echo "soak: the window did not appear" >&2; cat "$work/stderr" >&2; exit 1; }

# xdotool may fail now and then (a window manager busy restoring the window); the run goes on
# and counts the failures.
failedInputs=0
x11() { timeout 10 xdotool "$@" >/dev/null 2>&1 || failedInputs=$((failedInputs + 1)); }
between() { echo $(($1 + RANDOM % ($2 - $1 + 1))); }
pause() { sleep "$(between "$1" "$2")e-3"; }

# Screen point of client point ($1, $2), from where the window stands now.
origin() {
  local X=0 Y=0
  eval "$(timeout 5 xdotool getwindowgeometry --shell "$window" 2>/dev/null | grep -E '^[XY]=')"
  ox=$X oy=$Y
}
at() { echo $((ox + $1)) $((oy + $2)); }

# Presses at client point ($1, $2), moves in `steps` steps to ($3, $4) and releases there.
dragClient() {
  local x0=$1 y0=$2 x1=$3 y1=$4 steps=4 args=()
  args+=(mousemove $(at "$x0" "$y0") sleep 0.15 mousedown 1 sleep 0.15)
  for i in $(seq 1 $steps); do
    args+=(mousemove $(at $((x0 + (x1 - x0) * i / steps)) $((y0 + (y1 - y0) * i / steps))) sleep 0.1)
  done
  args+=(mouseup 1)
  x11 "${args[@]}"
}

clickClient() { x11 mousemove $(at "$1" "$2") click "${3:-1}"; }

act() {
  origin
  case $(between 0 10) in
    0) clickClient 25 25 ;;                                 # play/pause
    1) clickClient 65 25 ;;                                 # previous
    2) clickClient 105 25 ;;                                # next
    3) clickClient "$(between 160 240)" 25 ;;               # volume bar
    4) dragClient "$(between 160 240)" 25 "$(between 150 250)" "$(between 15 120)" ;;
    5) clickClient "$(between 10 390)" 50 ;;                # seek bar
    6) dragClient "$(between 10 390)" 50 "$(between 0 399)" "$(between 45 60)" ;;
    7) clickClient "$(between 20 380)" "$(between 80 390)" "$(between 4 5)" ;;   # wheel
    8) x11 windowactivate --sync "$window" key "$(between 1 8)" ;;
    9) # the picture: move the window, towards the middle of the screen when it strays
       local dx dy
       dx=$(between -60 60) dy=$(between -60 60)
       ((ox > 500)) && dx=$((-${dx#-}))
       ((ox < 100)) && dx=${dx#-}
       ((oy > 300)) && dy=$((-${dy#-}))
       ((oy < 50)) && dy=${dy#-}
       dragClient 200 250 $((200 + dx)) $((250 + dy)) ;;
    10) clickClient 345 25                                  # minimise, later restore
        pause 1000 3000
        x11 windowactivate --sync "$window" ;;
  esac
}

hertz=$(getconf CLK_TCK)
sample() {
  local now rss threads fds ticks
  now=$(($(date +%s) - started))
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$program/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$program/status")
  fds=$(find "/proc/$program/fd" -mindepth 1 -maxdepth 1 | wc -l)
  ticks=$(awk '{print $14 + $15}' "/proc/$program/stat")
  local cpu
  cpu=$(awk -v t="$((ticks - lastTicks))" -v s="$((now - lastSample))" -v h="$hertz" \
    'BEGIN { printf "%.1f", (s > 0 ? 100 * t / h / s : 0) }')
  lastTicks=$ticks lastSample=$now
  printf '%6d %8d %6s %4d %4d\n' "$now" "$rss" "$cpu" "$fds" "$threads" | tee -a "$work/series"
}

# The program answers: its window still exists and takes a key.
answers() { timeout 10 xdotool getwindowname "$window" >/dev/null 2>&1; }

echo "soak: $minutes min on $DISPLAY, pid $program"
printf '%6s %8s %6s %4s %4s\n' "t/s" "RSS/kB" "CPU%" "fds" "thr"
started=$(date +%s)
end=$((started + minutes * 60))
# The first sample's CPU counts from the launch.
lastTicks=0 lastSample=$((launched - started))
sampler() {
  local next=$started
  while kill -0 "$program" 2>/dev/null; do
    sample
    next=$((next + 10))
    sleep $((next - $(date +%s) > 0 ? next - $(date +%s) : 0))
  done
}
sampler &
samplerPid=$!
pids+=("$samplerPid")
actions=0
failed=""
while (($(date +%s) < end)); do
  kill -0 "$program" 2>/dev/null || { failed="the program ended during the run"; break; }
  act
  actions=$((actions + 1))
  pause 400 2500
done
kill "$samplerPid" 2>/dev/null || true
wait "$samplerPid" 2>/dev/null || true
[[ -z $failed ]] && ! answers && failed="the window no longer answers"

# Least squares over the series: slope per hour and fitted change over the run.
awk -v actions="$actions" -v failedInputs="$failedInputs" '
  # Over the samples from time `from` on.
  function fit(col, name, unit, from,   i, k, mt, my, sxy, sxx, slope, first, lo, hi) {
    mt = 0; my = 0; k = 0
    for (i = 1; i <= n; i++) if (t[i] >= from) {
      mt += t[i]; my += v[col, i]; k++
      if (!first) { first = i; lo = v[col, i]; hi = v[col, i] }
      if (v[col, i] < lo) lo = v[col, i]
      if (v[col, i] > hi) hi = v[col, i]
    }
    if (k == 0) return
    mt /= k; my /= k; sxy = 0; sxx = 0
    for (i = first; i <= n; i++) { sxy += (t[i] - mt) * (v[col, i] - my); sxx += (t[i] - mt) ^ 2 }
    slope = sxx > 0 ? sxy / sxx : 0
    printf "soak: %-8s first %s, last %s, min %s, max %s, slope %+.1f %s/h, fitted change over the run %+.1f %s\n",
      name, v[col, first], v[col, n], lo, hi, slope * 3600, unit, slope * (t[n] - t[first]), unit
  }
  { n++; t[n] = $1; for (c = 2; c <= 5; c++) v[c, n] = $c + 0 }
  END {
    printf "soak: %d samples over %d s, %d input actions, %d xdotool runs failed\n", n, t[n] - t[1], actions, failedInputs
    fit(2, "RSS", "kB", 0); fit(3, "CPU", "%", 0); fit(4, "fds", "", 0); fit(5, "threads", "", 0)
    # Start-up (the first minute: every track and picture loaded once) left out.
    fit(2, "RSS>60s", "kB", 60)
  }' "$work/series"

if [[ -n $failed ]]; then
  echo "soak: FAILED: $failed" >&2
  cat "$work/stderr" >&2
  exit 1
fi
x11 windowactivate --sync "$window" key Escape
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
  echo "soak: FAILED: Escape did not end the program" >&2
  exit 1
fi
wait "$program" && code=0 || code=$?
echo "soak: the program ended with exit code $code"
[[ $code -eq 0 ]]
