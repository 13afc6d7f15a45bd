#!/usr/bin/env bash
# The Windows executable: cross-built (scripts/windows.sh) from libraries no older than the
# machine's own, held to one self-contained file that imports system DLLs only, then run under
# Wine on a private X display (tests/app/wine_smoke_test.cpp). A machine where Wine cannot run
# fails here with the reason; nothing is skipped.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
# 64-bit by default: 32-bit Wine needs a kernel that runs 32-bit processes, which not every
# machine has.
arch=${ORVANTA_WINDOWS_ARCH:-$defaultWindowsArch}
fail() { echo "windows: $*" >&2; exit 1; }

built=$("$root/scripts/windows.sh" "$arch")
echo "$built"
prefix=$(sed -n 's/^windows: libraries from //p' <<<"$built")
exe=$(sed -n 's/^windows: \(.*orvanta\.exe\), [0-9]* bytes$/\1/p' <<<"$built")
[[ -d $prefix && -f $exe ]] || fail "scripts/windows.sh named no libraries or no executable"
build=$(dirname "$exe")

# Each library as built for Windows beside the one this machine runs (its source version): the
# Windows one may not lag behind, security fixes included.
printf 'windows: %-10s %-28s %s\n' library Windows Linux
older=()
for pair in zlib:zlib1g libpng1.6:libpng16-16 libopenmpt:libopenmpt0 libsdl2:libsdl2-2.0-0; do
  library=${pair%%:*} binary=${pair#*:}
  windows=$(cut -d' ' -f1 "$prefix/.built-$library" 2>/dev/null || true)
  linux=$(dpkg-query -W -f='${source:Version}' "$binary:$(dpkg --print-architecture)" 2>/dev/null || true)
  printf 'windows: %-10s %-28s %s\n' "$library" "${windows:-(not built)}" "${linux:-(not installed)}"
  [[ -n $windows && -n $linux ]] || fail "no version to compare for $library"
  if dpkg --compare-versions "$windows" lt "$linux"; then older+=("$library"); fi
done
[[ ${#older[@]} -eq 0 ]] || fail "older on Windows than on this machine: ${older[*]}"

size=$(stat -c %s "$exe")
# The size is a figure to watch, not a gate; the pictures at twice their size took it past 4 MiB.
(( size <= 5 * 1024 * 1024 )) || echo "windows: orvanta.exe is $size bytes, above the 5 MiB aimed at"
# Every import must be a DLL that Windows itself carries.
system_dlls='^(kernel32|user32|gdi32|opengl32|advapi32|shell32|ole32|oleaut32|imm32|winmm|version|setupapi|msvcrt|ws2_32|cfgmgr32|uuid|dinput8|dxguid|rpcrt4|api-ms-win-.*)\.dll$'
mapfile -t dlls < <("$arch-w64-mingw32-objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[[ ${#dlls[@]} -gt 0 ]] || fail "no imports read from $exe"
for dll in "${dlls[@]}"; do
  [[ ${dll,,} =~ $system_dlls ]] || fail "orvanta.exe imports $dll, which is not a system DLL"
done
echo "windows: $exe: $size bytes; imports ${dlls[*]}"

# The loader of the executable's own width: Debian's `wine` prefers the 32-bit loader whenever
# wine32 is installed, even where the kernel cannot run 32-bit processes.
if [[ $arch == i686 ]]; then
  loader=/usr/lib/wine/wine
  export WINEARCH=win32
else
  loader=/usr/lib/wine/wine64
  export WINEARCH=win64
fi
[[ -x $loader ]] || fail "$loader is missing (scripts/deps.sh installs wine and wine64)"
"$loader" --version >/dev/null 2>&1 || fail "$loader cannot run on this machine: $("$loader" --version 2>&1 | tail -n 1)"
export WINELOADER=$loader WINEPREFIX=$build/wineprefix WINEDEBUG=-all ORVANTA_WINE=$loader
# No Mono or Gecko: the program needs neither, and their installers would ask.
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  rm -rf "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" timeout 600 "$loader" wineboot --init >/dev/null 2>"$build/wineboot.log" ||
    fail "Wine cannot set up a prefix on this machine: $(tail -n 3 "$build/wineboot.log")"
  timeout 120 wineserver --wait || true
fi

buildPreset tests wine_smoke_test
status=0
ORVANTA_WINDOWS_EXE=$exe timeout 900 "$tree/tests/app/wine_smoke_test" || status=$?
timeout 30 wineserver --kill 2>/dev/null || true
exit $status
