#!/usr/bin/env bash
# Builds the Debian package: a Release build (optimised; CPack strips the binary) of the program
# alone in build-package/, then a .deb whose run-time dependencies dpkg-shlibdeps computes from
# the binary, checked by lintian. Prints the package's path, sizes and lintian's verdict.
# Usage: scripts/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-package
cd "$root"
"$root/scripts/deps.sh" build package

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DORVANTA_TESTS=OFF -DORVANTA_BENCH=OFF -DORVANTA_TOOLS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/package/*.deb
(cd "$build" && cpack --config CPackConfig.cmake >/dev/null)
deb=$(ls "$build"/package/*.deb)

installed=$(dpkg-deb --field "$deb" Installed-Size)
echo "package: $deb"
echo "package: $(stat -c %s "$deb") bytes, installed size ${installed} KiB"
echo "package: Depends: $(dpkg-deb --field "$deb" Depends)"
# Errors fail the script; warnings and information are printed for the record.
if lintian --fail-on error --info --tag-display-limit 0 "$deb"; then
  echo "package: lintian reports no error"
else
  echo "package: lintian reports errors" >&2
  exit 1
fi
