#!/usr/bin/env bash
# Builds the Windows executable: one orvanta.exe with every asset inside, linked statically, so
# that it imports system DLLs only.
#
#   scripts/windows.sh            # 64-bit: build-windows/orvanta.exe
#   scripts/windows.sh i686       # 32-bit: build-windows-i686/orvanta.exe
#
# It installs the Debian packages that are missing first. The libraries come from
# scripts/windows-deps.sh (Debian's source packages, built once into ~/.cache/orvanta). Extra
# arguments after the architecture go to the configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-x86_64}
[[ $# -gt 0 ]] && shift
case "$arch" in
  x86_64) build=$root/build-windows ;;
  i686) build=$root/build-windows-i686 ;;
  *) echo "windows: arch must be i686 or x86_64, not '$arch'" >&2; exit 2 ;;
esac
"$root/scripts/deps.sh" build windows

prefix=$("$root/scripts/windows-deps.sh" "$arch" | tail -n 1)
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja --toolchain "$root/cmake/mingw-w64.cmake" \
    -DORVANTA_WINDOWS_ARCH="$arch" -DORVANTA_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DORVANTA_TESTS=OFF \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG -ffunction-sections -fdata-sections" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG -ffunction-sections -fdata-sections" \
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE="-Wl,--gc-sections -s" -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$build" \
    "$@" >/dev/null
fi
cmake --build "$build" --parallel "${ORVANTA_JOBS:-2}" --target orvanta
exe=$build/orvanta.exe
[[ -f $exe ]] || { echo "windows: the build made no $exe" >&2; exit 1; }
echo "windows: $exe, $(stat -c %s "$exe") bytes"
