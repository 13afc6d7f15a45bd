# Sourced by the scripts that run the program on screen: a scratch folder ($work), the ids of
# the background processes ($pids) ended on exit, and startDesktop, which starts Xvfb on a free
# display with openbox and exports DISPLAY. The caller sets `set -euo pipefail`.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# startDesktop SECONDS [WIDTHxHEIGHT]: both processes end by themselves after SECONDS; the screen
# is 1024x768 unless asked otherwise.
startDesktop() {
  local limit=$1 screen=${2:-1024x768} numberFd
  # Xvfb picks a free display number and writes it to the descriptor it is given.
  exec {numberFd}>"$work/display"
  timeout "$limit" Xvfb -displayfd "$numberFd" -screen 0 "${screen}x24" -nolisten tcp -noreset 2>/dev/null &
  pids+=($!)
  exec {numberFd}>&-
  for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$work/display")
  timeout "$limit" openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
}
