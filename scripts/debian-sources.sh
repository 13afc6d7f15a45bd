# Shared by the scripts that build static libraries from Debian's own source packages for another
# platform (windows-deps.sh, web-deps.sh); sourced, not run. The caller sets:
#
#   tag      its name in messages
#   cache    its folder under ~/.cache/orvanta; the libraries go to $cache/prefix
#
# and defines build_<name> (the unpacked source tree is its argument) and recipe <name> (what the
# build depends on besides the source, hashed) for each package it hands to build_packages. A
# library is rebuilt only when Debian's version of it or its recipe changes, and libpng whenever
# zlib was.

prefix=$cache/prefix
mkdir -p "$cache/src" "$prefix"
exec 9>"$cache/lock"
flock 9

if ! apt-cache showsrc zlib 2>/dev/null | grep -q '^Package:'; then
  echo "$tag: adding deb-src entries for bookworm" >&2
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" tee /etc/apt/sources.list.d/orvanta-deb-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  "${sudo[@]}" apt-get update -qq
fi

# The newest source version apt knows of for a package.
source_version() {
  local best="" v
  while read -r v; do
    if [[ -z "$best" ]] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done < <(apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p')
  [[ -n "$best" ]] || { echo "$tag: apt knows no source package '$1'" >&2; exit 1; }
  echo "$best"
}

# Unpacks a fresh, patched tree of package $1 at version $2 into $3.
unpack() {
  local pkg=$1 ver=$2 dest=$3 dsc
  dsc=$cache/src/${pkg}_${ver#*:}.dsc
  if [[ ! -f "$dsc" ]]; then
    (cd "$cache/src" && apt-get source -qq --download-only "$pkg=$ver")
  fi
  rm -rf "$dest"
  mkdir -p "$(dirname "$dest")"
  dpkg-source --no-check -x "$dsc" "$dest" >/dev/null
}

# zlib's pkg-config file, which its hand-made build does not write.
zlib_pc() {
  local version
  version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$1/zlib.h")
  mkdir -p "$prefix/lib/pkgconfig"
  printf 'prefix=%s\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${prefix}/lib -lz\nCflags: -I${prefix}/include\n' \
    "$prefix" "$version" >"$prefix/lib/pkgconfig/zlib.pc"
}

# Keeps libopenmpt's Impulse Tracker loader alone (it also reads its MPTM extension) in the
# loader table of the tree $1, so that the final link drops every other format, and its
# resampler's cached tables on the heap rather than in a static object (360 KB of zeroes kept out
# of the program's data).
libopenmpt_trim() {
  local table=$1/soundlib/Sndfile.cpp tables=$1/soundlib/Tables.cpp
  sed -i '/ModuleFormatLoaders\[\] =/,/^};/{/MPT_DECLARE_FORMAT(IT)/!{/MPT_DECLARE_FORMAT(/d}}' "$table"
  [[ $(sed -n '/ModuleFormatLoaders\[\] =/,/^};/p' "$table" | grep -c 'MPT_DECLARE_FORMAT(') -eq 1 ]] ||
    { echo "$tag: the loader table of $table is not as expected" >&2; exit 1; }
  sed -i 's/^\tstatic CResampler s_CachedResampler(true);$/\tstatic const CResampler \&s_CachedResampler = *new CResampler(true);/' "$tables"
  grep -q 'new CResampler(true)' "$tables" ||
    { echo "$tag: the cached resampler of $tables is not as expected" >&2; exit 1; }
}

# The other loaders are not compiled either, except those holding sample decoders and command
# conversions that the IT loader shares: true for a source file to leave out.
libopenmpt_unused_loader() {
  [[ $1 =~ Load_[A-Za-z0-9_]+\. && ! $1 =~ Load_(it|s3m|ams|dmf|mod)\. ]]
}

# Builds the named source packages, each once, in order.
build_packages() {
  local forced=0 pkg ver stamp want start
  log=""
  trap 'status=$?; if [[ $status -ne 0 && -n $log ]]; then tail -n 60 "$log" >&2; echo "$tag: failed; the whole log is $log" >&2; fi' EXIT
  for pkg in "$@"; do
    ver=$(source_version "$pkg")
    stamp=$prefix/.built-$pkg
    want="$ver $(recipe "${pkg%1.6}")"
    if [[ $forced -eq 0 && -f "$stamp" && "$(cat "$stamp")" == "$want" ]]; then
      echo "$tag: $pkg $ver up to date" >&2
      continue
    fi
    echo "$tag: building $pkg $ver" >&2
    start=$SECONDS
    rm -f "$stamp"
    unpack "$pkg" "$ver" "$cache/build/$pkg"
    # A library's build talks a lot; it goes to a log, whose end is shown when the build fails.
    log=$cache/build/$pkg.log
    "build_${pkg%1.6}" "$cache/build/$pkg" >"$log" 2>&1
    log=""
    echo "$want" >"$stamp"
    echo "$tag: $pkg built in $((SECONDS - start)) s" >&2
    # libpng links zlib
    if [[ "$pkg" == zlib ]]; then forced=1; else forced=0; fi
  done
}
