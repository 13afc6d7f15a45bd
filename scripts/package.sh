#!/usr/bin/env bash
# Builds the Debian package: the program alone in the "package" tree (build-package/), compiled
# and linked with Debian's build flags (dpkg-buildflags with every hardening feature: FORTIFY,
# the stack protector, full RELRO with BIND_NOW, PIE), then a .deb whose run-time dependencies
# dpkg-shlibdeps computes from the binary (CPack strips it), checked by lintian. Every date
# inside the package is the last changelog entry's, so two builds of one commit in one folder
# give the same bytes. Prints the package's path, sizes and lintian's verdict; fails on a
# lintian error or on any hardening tag.
# Usage: scripts/package.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$root/scripts/deps.sh" build package

cd "$root"
# Debian's flags as a package built with hardening=+all gets them; the file prefix map they
# carry is relative to the folder they are asked in, the sources' root.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# The changelog is a template (its version comes from the project), which dpkg-parsechangelog
# warns about; the date is all that is read from it.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l dist/changelog -S Timestamp 2>/dev/null)
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || { echo "package: no date in dist/changelog's last entry" >&2; exit 1; }
export SOURCE_DATE_EPOCH

buildPreset package
rm -f "$tree"/package/*.deb
cpack --preset package >/dev/null
debs=("$tree"/package/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "package: cpack made ${#debs[@]} packages, not one" >&2; exit 1; }
deb=${debs[0]}

installed=$(dpkg-deb --field "$deb" Installed-Size)
echo "package: $deb"
echo "package: $(stat -c %s "$deb") bytes, installed size ${installed} KiB, sha256 $(sha256sum "$deb" | cut -c1-16)"
echo "package: Depends: $(dpkg-deb --field "$deb" Depends)"
# Errors fail the script, and so does any hardening tag, whatever its level; other warnings and
# information are printed for the record.
status=0
report=$(lintian --fail-on error --info --tag-display-limit 0 "$deb") || status=$?
[[ -z $report ]] || echo "$report"
if [[ $status -ne 0 ]]; then
  echo "package: lintian reports errors" >&2
  exit 1
fi
if grep -q 'hardening-' <<<"$report"; then
  echo "package: lintian reports missing hardening" >&2
  exit 1
fi
echo "package: lintian reports no error and no hardening tag"
