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

# Compiles the C or C++ files named on standard input, relative to the current folder, into
# objects beside them (name.c.o), $jobs at a time, with the compiler and flags given as arguments.
compile_each() {
  xargs -P "$jobs" -I{} sh -c 'exec "$@" -c "{}" -o "{}.o"' compile "$@"
}

# Builds zlib's tree $1 into a static library in the prefix, compiling with $2 and archiving
# with $3; the compiler's flags follow.
zlib_static() {
  local tree=$1 ar=$3 cc=("$2" "${@:4}")
  (cd "$tree"
    printf '%s.c\n' adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
      inflate inftrees trees uncompr zutil | compile_each "${cc[@]}"
    rm -f libz.a
    "$ar" rcs libz.a ./*.c.o
    install -D -m644 libz.a "$prefix/lib/libz.a"
    install -D -m644 -t "$prefix/include" zlib.h zconf.h)
  zlib_pc "$tree"
}

# Builds libpng's tree $1, its pnglibconf.h in place, into a static library in the prefix (the
# library alone, no assembler, no SIMD), against the prefix's zlib, compiling with $2 and
# archiving with $3; the compiler's flags follow.
libpng_static() {
  local tree=$1 ar=$3 cc=("$2" "${@:4}")
  (cd "$tree"
    printf '%s.c\n' png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset \
      pngtrans pngwio pngwrite pngwtran pngwutil | compile_each "${cc[@]}" "-I$prefix/include"
    rm -f libpng16.a
    "$ar" rcs libpng16.a ./*.c.o
    install -D -m644 libpng16.a "$prefix/lib/libpng16.a"
    ln -sf libpng16.a "$prefix/lib/libpng.a"
    install -D -m644 -t "$prefix/include" png.h pngconf.h pnglibconf.h)
}

# SDL2's CMake configure asks the compiler some 160 questions (headers, symbols, flags), one
# compile at a time, which takes emcc minutes. For a given SDL2, compiler and configure command
# the answers are always the same, so they are kept in cmake/sdl2-seeds/<cache folder>.cmake and
# preset in CMake's cache (`cmake -C`), where each check finds its result and compiles nothing.
# The caller defines
#
#   sdl2_configure SRC BUILD [CMAKE ARGUMENT...]   its one configure command of SDL2
#   sdl2_configure_inputs                          prints what the answers depend on besides that
#                                                  command's text: compiler version, flags, ...
#
# Without the file, CMake probes and the answers are written to it, to be committed. The file
# names the SDL2 version and configure it holds the answers for; another one fails the build:
# delete the file and run the script again to record the answers afresh.
sdl2_seeds=$root/cmake/sdl2-seeds/$(basename "$cache").cmake

# What the recorded answers hold for: SDL2's Debian version in the tree $1 and a hash of the
# configure command and its inputs.
sdl2_seeds_key() {
  local version
  version=$(dpkg-parsechangelog -l "$1/debian/changelog" -S Version)
  echo "libsdl2 $version, configure $({ declare -f sdl2_configure; sdl2_configure_inputs; } | sha256sum | cut -c1-16)"
}

# The probe results in the CMakeCache.txt $1 as a CMake script that presets them: every entry
# that CMake's check_* modules wrote, known by the description they give it.
sdl2_seeds_from_cache() {
  awk '/^\/\// { help = $0; next }
    /^[A-Za-z0-9_]+:INTERNAL=/ && help ~ /^\/\/(Test |Have (include|includes|library|symbol|function) |Result of |CHECK_TYPE_SIZE)/ {
      name = substr($0, 1, index($0, ":") - 1); value = substr($0, index($0, "=") + 1)
      gsub(/[\\"]/, "\\\\&", value)
      printf "set(%s \"%s\" CACHE INTERNAL \"\")\n", name, value }
    { help = "" }' "$1"
}

# Configures SDL2's tree $1 into $1/build with the recorded answers, or records them.
sdl2_seeded_configure() {
  local key recorded
  key=$(sdl2_seeds_key "$1")
  if [[ -f $sdl2_seeds ]]; then
    recorded=$(sed -n 's/^# For: //p' "$sdl2_seeds")
    if [[ $recorded != "$key" ]]; then
      echo "$tag: $sdl2_seeds holds SDL2's configure answers for '$recorded', but this build is '$key'; delete the file and run $(basename "$0") again to record them afresh" >&2
      exit 1
    fi
    sdl2_configure "$1" "$1/build" -C "$sdl2_seeds"
  else
    echo "$tag: no recorded configure answers for SDL2 in $sdl2_seeds; CMake probes, and they are recorded there" >&2
    sdl2_configure "$1" "$1/build"
    sdl2_seeds_record "$1"
  fi
}

# Records the answers of the configure without them of SDL2's tree $1 (into $1/build).
sdl2_seeds_record() {
  mkdir -p "$(dirname "$sdl2_seeds")"
  { echo "# SDL2's configure answers for the libraries of $(basename "$0"), preset in CMake's cache"
    echo "# (cmake -C) so that its checks compile nothing. Written by that script when this file is"
    echo "# missing; delete it and run the script again when SDL2, the compiler or the flags change."
    echo "# For: $(sdl2_seeds_key "$1")"
    sdl2_seeds_from_cache "$1/build/CMakeCache.txt"; } >"$sdl2_seeds.new"
  mv "$sdl2_seeds.new" "$sdl2_seeds"
}

# What an SDL2 build depends on through its configure, for its recipe: the recorded answers too.
sdl2_recipe() {
  declare -f sdl2_configure sdl2_seeded_configure sdl2_seeds_key sdl2_seeds_from_cache sdl2_seeds_record
  sdl2_configure_inputs
  cat "$sdl2_seeds" 2>/dev/null || echo "no recorded configure answers"
}

# Sets cpu_seconds to the user+sys CPU seconds of this shell's finished child processes so far
# (not in a subshell, which counts only its own).
count_cpu() {
  times >"$cache/.times"
  cpu_seconds=$(awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } printf "%.1f", s }' "$cache/.times")
}

# Builds the named source packages, each once, in order, holding the cache's lock throughout.
build_packages() {
  local forced=0 pkg ver stamp want start cpu cpu_seconds candidate current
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
    count_cpu
    cpu=$cpu_seconds
    rm -f "$stamp"
    unpack "$pkg" "$ver" "$cache/build/$pkg"
    log=$cache/build/$pkg.log
    "build_${pkg%1.6}" "$cache/build/$pkg" >"$log" 2>&1
    log=""
    echo "$want" >"$stamp"
    count_cpu
    echo "$tag: $pkg built in $((SECONDS - start)) s, $(awk -v a="$cpu" -v b="$cpu_seconds" 'BEGIN { printf "%.1f", b - a }') s of CPU (user+sys)" >&2
    # libpng links zlib
    if [[ $pkg == zlib ]]; then forced=1; else forced=0; fi
  done
}
