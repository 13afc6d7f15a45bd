#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing. Quiet and quick when
# nothing is missing; uses sudo when not run as root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  # One line an architecture the package is known in (a multiarch machine may list several).
  status=$(dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null || true)
  grep -qx "install ok installed" <<<"$status" || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "deps: run as root or install sudo to add: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
