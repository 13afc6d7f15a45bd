#!/usr/bin/env bash
# The Debian package as scripts/package.sh makes it (Debian's hardened build flags, stripped,
# dependencies from dpkg-shlibdeps): the stage fails when lintian reports an error or a
# hardening tag, or when a second build of the same sources, from an empty tree in the same
# folder and compiled afresh, does not give the same bytes.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$root/scripts/package.sh" | tee "$work/first.log"
deb=$(sed -n 's/^package: \(\/.*\.deb\)$/\1/p' "$work/first.log")
[[ -f $deb ]] || { echo "package stage: scripts/package.sh named no package" >&2; exit 1; }
cp "$deb" "$work/first.deb"

tree=${deb%/package/*}
rm -rf "$tree"
CCACHE_DISABLE=1 bash "$root/scripts/package.sh" >"$work/second.log" 2>&1 ||
  { cat "$work/second.log" >&2; echo "package stage: the second build failed" >&2; exit 1; }
if cmp -s "$work/first.deb" "$deb"; then
  echo "package stage: a second build, compiled afresh in an empty tree, gave the same $(stat -c %s "$deb") bytes"
else
  echo "package stage: two builds of the same sources differ:" >&2
  for side in first second; do
    mkdir "$work/$side"
    dpkg-deb -R "$([[ $side == first ]] && echo "$work/first.deb" || echo "$deb")" "$work/$side"
  done
  diff -r "$work/first" "$work/second" >&2 || true
  ar tv "$work/first.deb" >&2
  ar tv "$deb" >&2
  exit 1
fi
