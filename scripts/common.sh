# Sourced by the scripts that build: the settings they share and the one way they configure and
# build a tree, through a preset of CMakePresets.json. The caller sets `set -euo pipefail`.
#
#   ORVANTA_JOBS    parallel jobs of every build, the libraries' included (default: nproc)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ORVANTA_JOBS:-$(nproc)}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "ORVANTA_JOBS must be a whole number from 1 on, not '$jobs'" >&2; exit 2; }
# The Windows architecture when none is named: the one CI builds and runs under Wine.
defaultWindowsArch=x86_64

# configurePreset PRESET: configures (or reconfigures) its tree and sets `tree` to its folder,
# as the preset names it. Every time, so that a changed preset or flag reaches a tree that
# exists; with nothing changed CMake rewrites no file and the build that follows has nothing to
# do. CMake's talk is shown only when it fails.
configurePreset() {
  local log
  log=$(mktemp --tmpdir orvanta-configure.XXXXXX.log)
  if ! (cd "$root" && cmake --preset "$1") >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "$(basename "$0"): configuring the '$1' tree failed" >&2
    exit 1
  fi
  tree=$(sed -n 's/^-- Build files have been written to: //p' "$log")
  rm -f "$log"
  [[ -d $tree ]] || { echo "$(basename "$0"): CMake named no tree for the '$1' preset" >&2; exit 1; }
}

# buildPreset PRESET [TARGET...]: configures and builds its tree (the preset's targets, or
# those named). Ninja's "no work to do" is left out, so that a build with nothing to do prints
# nothing.
buildPreset() {
  local preset=$1
  shift
  configurePreset "$preset"
  local targets=()
  [[ $# -gt 0 ]] && targets=(--target "$@")
  (cd "$root" && cmake --build --preset "$preset" --parallel "$jobs" "${targets[@]}") |
    sed '/^ninja: no work to do\.$/d'
}
