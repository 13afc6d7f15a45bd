#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks what a desktop sees: the executable, a
# valid desktop entry that matches the window class and names an installed icon, valid AppStream
# metadata that launches that entry, and theme icons whose pixel size matches their folder.
# Usage: install_test.sh <build dir>
source "$(dirname "$0")/scratch.sh"
build=$1
stage=$scratch

DESTDIR=$stage timeout 120 cmake --install "$build" --prefix /usr >/dev/null
root=$stage/usr

[[ -x $root/bin/orvanta ]] || fail "bin/orvanta is not installed"

desktop=$root/share/applications/orvanta.desktop
[[ -f $desktop ]] || fail "share/applications/orvanta.desktop is not installed"
timeout 30 desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry StartupWMClass) == orvanta ]] || fail "StartupWMClass is '$(entry StartupWMClass)', not the window class orvanta"
[[ $(entry Exec) == orvanta ]] || fail "Exec is '$(entry Exec)'"
[[ $(entry Icon) == orvanta ]] || fail "Icon is '$(entry Icon)'"

shopt -s nullglob
metainfo=("$root"/share/metainfo/*.metainfo.xml)
[[ ${#metainfo[@]} -eq 1 ]] || fail "expected one metainfo file, found ${#metainfo[@]}"
timeout 30 appstreamcli validate --no-net --pedantic "${metainfo[0]}" || fail "appstreamcli rejects ${metainfo[0]##*/}"
grep -q '<launchable type="desktop-id">orvanta.desktop</launchable>' "${metainfo[0]}" ||
  fail "the metainfo does not launch orvanta.desktop"
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "${metainfo[0]}")
[[ ${metainfo[0]##*/} == "$id.metainfo.xml" ]] || fail "metainfo file name does not match its id '$id'"

# The width and height fields of a PNG's header, as "W H".
pngSize() {
  [[ $(od -An -tx1 -N8 "$1" | tr -d ' \n') == 89504e470d0a1a0a ]] || return 1
  od -An -tu4 --endian=big -j16 -N8 "$1" | awk '{print $1, $2}'
}

icons=("$root"/share/icons/hicolor/*/apps/orvanta.png)
[[ ${#icons[@]} -gt 0 ]] || fail "no theme icon share/icons/hicolor/<N>x<N>/apps/orvanta.png is installed"
seen64=no
for icon in "${icons[@]}"; do
  folder=${icon%/apps/orvanta.png}
  folder=${folder##*/}
  [[ $folder =~ ^([0-9]+)x([0-9]+)$ ]] || fail "icon folder '$folder' is not <N>x<N>"
  size=$(pngSize "$icon") || fail "$folder/apps/orvanta.png is not a PNG file"
  [[ $size == "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}" ]] || fail "$folder/apps/orvanta.png is $size pixels"
  [[ $folder == 64x64 ]] && seen64=yes
done
[[ $seen64 == yes ]] || fail "no 64x64 theme icon"
echo "installed: bin/orvanta, orvanta.desktop, ${metainfo[0]##*/}, ${#icons[@]} icons"
