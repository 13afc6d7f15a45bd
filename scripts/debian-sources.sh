# shellcheck shell=bash
# Shared by the scripts that build static libraries from Debian's own source packages for another
# platform (windows-deps.sh, web-deps.sh); sourced, not run. The caller sets:
#
#   tag      its name in messages
#   cache    its folder under ~/.cache/orvanta; the libraries go to $cache/prefix
#   target   (optional) what the libraries are built for, named when one is built
#
# and defines build_<name> (the unpacked source tree is its argument) and recipe <name> (what the
# build depends on besides the source, hashed) for each package it hands to build_packages.
#
# Each library is built at the newest source version that bookworm, bookworm-updates and
# bookworm-security offer, and rebuilt only when that version, or its recipe, changes (and libpng
# with zlib). The sources come from `apt-get source`; the suites that apt has no deb-src entry for
# are added in a sources file of its own. $prefix/.built-<package> holds the version built and
# its recipe's hash.

prefix=$cache/prefix

# One deb-src stanza for those of the suites named after the URI that `covered` lacks.
debian_src_stanza() {
  local uri=$1 suites=() suite
  shift
  for suite in "$@"; do [[ -n ${covered[$suite]:-} ]] || suites+=("$suite"); done
  [[ ${#suites[@]} -gt 0 ]] || return 0
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n\n' \
    "$uri" "${suites[*]}" /usr/share/keyrings/debian-archive-keyring.gpg
}

# Source entries for every suite that Debian 12's libraries come from, security fixes included;
# those the machine's own lists lack go into one file of ours, rewritten only when that changes.
# The file is the whole machine's, so every caller takes the same lock around it.
debian_src_entries() {
  local ours=/etc/apt/sources.list.d/orvanta-deb-src.sources sudo=() suite entry wanted
  local -A covered=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  exec 8>"$(dirname "$cache")/deb-src.lock"
  flock 8
  while read -r suite entry; do
    [[ $entry == "$ours":* ]] || covered[$suite]=1
  done < <(apt-get indextargets --format '$(RELEASE) $(SOURCESENTRY)' 'Created-By: Sources' 2>/dev/null)
  wanted=$(debian_src_stanza http://deb.debian.org/debian bookworm bookworm-updates
    debian_src_stanza http://deb.debian.org/debian-security bookworm-security)
  if [[ $wanted != "$(cat "$ours" 2>/dev/null)" ]]; then
    if [[ -n $wanted ]]; then
      echo "$tag: deb-src entries for $(sed -n 's/^Suites: //p' <<<"$wanted" | tr '\n' ' ')in $ours" >&2
      "${sudo[@]}" tee "$ours" >/dev/null <<<"$wanted"
    else
      echo "$tag: the machine's own deb-src entries cover every suite; $ours goes" >&2
      "${sudo[@]}" rm -f "$ours"
    fi
    "${sudo[@]}" apt-get update -qq
  fi
  exec 8>&-
}

# Every source version apt knows of for a package, newest first.
source_versions() {
  local versions=() v i j
  mapfile -t versions < <(apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -u)
  [[ ${#versions[@]} -gt 0 ]] || { echo "$tag: apt knows no source package '$1'" >&2; return 1; }
  for ((i = 0; i < ${#versions[@]}; i++)); do
    for ((j = i + 1; j < ${#versions[@]}; j++)); do
      if dpkg --compare-versions "${versions[j]}" gt "${versions[i]}"; then
        v=${versions[i]} versions[i]=${versions[j]} versions[j]=$v
      fi
    done
  done
  printf '%s\n' "${versions[@]}"
}

# Downloads the source of package $1 at version $2 into the cache, unless it is there; false,
# with apt's error in $cache/src/fetch.log, when the archive does not give it.
fetch() {
  [[ -f $cache/src/${1}_${2#*:}.dsc ]] ||
    (cd "$cache/src" && apt-get source -qq --download-only "$1=$2") </dev/null >"$cache/src/fetch.log" 2>&1
}

# Unpacks a fresh, patched tree of package $1 at version $2, fetched before, into $3.
unpack() {
  local pkg=$1 ver=$2 dest=$3 dsc
  dsc=$cache/src/${pkg}_${ver#*:}.dsc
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

# Builds the named source packages, each once, in order, holding the cache's lock throughout.
build_packages() {
  local forced=0 pkg ver stamp want start candidate current
  mkdir -p "$cache/src" "$prefix"
  exec 9>"$cache/lock"
  flock 9
  debian_src_entries
  # A library's build talks a lot; it goes to a log, whose end is shown when the build fails.
  log=""
  trap 'status=$?; if [[ $status -ne 0 && -n $log ]]; then tail -n 60 "$log" >&2; echo "$tag: failed; the whole log is $log" >&2; fi' EXIT
  for pkg in "$@"; do
    stamp=$prefix/.built-$pkg
    # The newest version the archive gives; one it lists but does not serve (a mirror that
    # lags) is said and passed over.
    ver="" current=0
    while read -r candidate; do
      want="$candidate $(recipe "${pkg%1.6}")"
      if [[ $forced -eq 0 && -f "$stamp" && "$(cat "$stamp")" == "$want" ]]; then
        ver=$candidate current=1
        break
      fi
      if fetch "$pkg" "$candidate"; then
        ver=$candidate
        break
      fi
      echo "$tag: $pkg $candidate is listed but cannot be fetched ($(grep -m1 '^E:' "$cache/src/fetch.log" || tail -n 1 "$cache/src/fetch.log")); trying the next older one" >&2
    done < <(source_versions "$pkg")
    [[ -n $ver ]] || { echo "$tag: no source of $pkg can be fetched" >&2; exit 1; }
    if [[ $current -eq 1 ]]; then
      echo "$tag: $pkg $ver up to date" >&2
      continue
    fi
    echo "$tag: building $pkg $ver${target:+ for $target}" >&2
    start=$SECONDS
    rm -f "$stamp"
    unpack "$pkg" "$ver" "$cache/build/$pkg"
    log=$cache/build/$pkg.log
    "build_${pkg%1.6}" "$cache/build/$pkg" >"$log" 2>&1
    log=""
    echo "$want" >"$stamp"
    echo "$tag: $pkg built in $((SECONDS - start)) s" >&2
    # libpng links zlib
    if [[ $pkg == zlib ]]; then forced=1; else forced=0; fi
  done
}
