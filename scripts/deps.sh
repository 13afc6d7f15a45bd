#!/usr/bin/env bash
# Installs the Debian packages of the named sections of scripts/packages.txt that are missing
# (no name: the "build" section, what building and running needs). Quiet and quick when nothing
# is missing; uses sudo when not run as root. apt's and dpkg's own output goes to a log that is
# shown only when the installation fails.
# Usage: scripts/deps.sh [SECTION...]    e.g. scripts/deps.sh build test generators
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=$here/packages.txt
sections=("$@")
[[ ${#sections[@]} -gt 0 ]] || sections=(build)

# Every package of one section, one a line.
sectionPackages() {
  awk -v want="$1" '
    { sub(/#.*/, ""); gsub(/^[ \t]+|[ \t]+$/, "") }
    /^\[.*\]$/ { current = substr($0, 2, length($0) - 2); known[current] = 1; next }
    $0 != "" && current == want { print }
    END { if (!(want in known)) exit 3 }' "$list"
}

wanted=()
for section in "${sections[@]}"; do
  packages=$(sectionPackages "$section") || {
    echo "deps: scripts/packages.txt has no section [$section]" >&2
    exit 2
  }
  mapfile -t -O "${#wanted[@]}" wanted <<<"$packages"
done

missing=()
for pkg in "${wanted[@]}"; do
  [[ -n $pkg ]] || continue
  # "package?command": wanted only where no command of that name is on the PATH yet (a node.js
  # from elsewhere carries its own npm, which Debian's npm package conflicts with).
  if [[ $pkg == *'?'* ]]; then
    command -v "${pkg#*\?}" >/dev/null && continue
    pkg=${pkg%%\?*}
  fi
  # One line per installed architecture (a multiarch machine may have several).
  dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -x 'install ok installed' >/dev/null || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "deps: run as root or install sudo to add: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
log=$(mktemp --tmpdir orvanta-deps.XXXXXX.log)
echo "deps: installing ${missing[*]} (apt's output: $log)"
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q)
started=$SECONDS
if ! { "${apt[@]}" update && "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "deps: apt-get failed; its whole output is in $log" >&2
  exit 1
fi
summary=$(grep -E '^[0-9]+ upgraded, [0-9]+ newly installed|^Need to get' "$log" | tr '\n' ' ' || true)
echo "deps: done in $((SECONDS - started)) s${summary:+: $summary}"
rm -f "$log"
