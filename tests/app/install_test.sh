#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks what a desktop sees: the executable, a
# valid desktop entry that matches the window class and names an installed icon, valid AppStream
# metadata that launches that entry, theme icons whose pixel size matches their folder, and media
# controls that show the installed icon and name the installed entry.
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
# The installed program on a private session bus, drawing offscreen and playing into nothing.
mediaControls() {
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 60 "$root/bin/orvanta" 2>/dev/null &
  for _ in $(seq 100); do
    playerctl --list-all 2>/dev/null | grep -qx orvanta && break
    sleep 0.2
  done
  playerctl --player=orvanta metadata mpris:artUrl || echo "(no artUrl)"
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.orvanta /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2 string:DesktopEntry | sed -n 's/.*string "\(.*\)"/\1/p'
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.orvanta /org/mpris/MediaPlayer2 \
    org.mpris.MediaPlayer2.Quit >/dev/null
  wait
}
if readelf -d "$root/bin/orvanta" | grep -q 'libsystemd'; then
  export root
  export -f mediaControls
  answers=$(timeout 90 dbus-run-session -- bash -c mediaControls 2>/dev/null)
  [[ $(sed -n 1p <<<"$answers") == "file://$root/share/icons/hicolor/256x256/apps/orvanta.png" ]] ||
    fail "the media controls show '$(sed -n 1p <<<"$answers")', not the installed 256x256 icon"
  [[ $(sed -n 2p <<<"$answers").desktop == "${desktop##*/}" ]] ||
    fail "the media controls name the desktop entry '$(sed -n 2p <<<"$answers")'"
fi
echo "installed: bin/orvanta, orvanta.desktop, ${metainfo[0]##*/}, ${#icons[@]} icons"
