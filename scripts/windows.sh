#!/usr/bin/env bash
# Builds the Windows executable: one orvanta.exe with every asset inside, linked statically, so
# that it imports system DLLs only.
#
#   scripts/windows.sh            # 64-bit: build-windows-x86_64/orvanta.exe
#   scripts/windows.sh i686       # 32-bit: build-windows-i686/orvanta.exe
#
# It installs the Debian packages that are missing first. The libraries come from
# scripts/windows-deps.sh (Debian's source packages, built once into ~/.cache/orvanta); the
# tree is the preset windows-<arch> of CMakePresets.json.
set -euo pipefail
source "$(dirname "$0")/common.sh"
arch=${1:-$defaultWindowsArch}
case "$arch" in
  i686|x86_64) ;;
  *) echo "windows: arch must be i686 or x86_64, not '$arch'" >&2; exit 2 ;;
esac
"$root/scripts/deps.sh" build windows

prefix=$("$root/scripts/windows-deps.sh" "$arch" | tail -n 1)
export ORVANTA_WINDOWS_PREFIX=$prefix
buildPreset "windows-$arch"
exe=$tree/orvanta.exe
[[ -f $exe ]] || { echo "windows: the build made no $exe" >&2; exit 1; }
echo "windows: libraries from $prefix"
echo "windows: $exe, $(stat -c %s "$exe") bytes"
