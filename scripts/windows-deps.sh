#!/usr/bin/env bash
# Builds the libraries the Windows executable links (zlib, libpng, libopenmpt, SDL2) as static
# mingw-w64 libraries from Debian's own source packages, into a prefix outside the work tree:
#
#   scripts/windows-deps.sh [i686|x86_64]      # prints the prefix as its last line
#
# The prefix is ${XDG_CACHE_HOME:-~/.cache}/orvanta/windows-<arch>/prefix. Each library is built
# at the newest source version that bookworm, bookworm-updates and bookworm-security offer, and
# rebuilt only when that version, or its recipe here, changes (and libpng with zlib). The
# sources come from `apt-get source`; the suites that apt has no deb-src entry for are added in
# a sources file of its own. $prefix/.built-<package> names the version built.
set -euo pipefail
source "$(dirname "$0")/common.sh"
arch=${1:-$defaultWindowsArch}
case "$arch" in i686|x86_64) ;; *) echo "windows-deps: arch must be i686 or x86_64, not '$arch'" >&2; exit 2 ;; esac
triple=$arch-w64-mingw32
cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvanta/windows-$arch
prefix=$cache/prefix
# Sections let the final link drop whatever the program never reaches.
cflags="-O2 -ffunction-sections -fdata-sections"
# The libraries written in C (zlib, libpng, SDL2). On 32-bit Windows their DWARF unwind tables
# serve nothing, as no C++ exception may pass through C frames, and they weigh 100 kB.
ccflags=$cflags
[[ $arch == i686 ]] && ccflags+=" -fno-asynchronous-unwind-tables"

mkdir -p "$cache/src" "$prefix"
exec 9>"$cache/lock"
flock 9

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

# Source entries for every suite that Debian 12's libraries come from, security fixes included;
# those the machine's own lists lack go into one file of ours, rewritten only when that changes.
ours=/etc/apt/sources.list.d/orvanta-deb-src.sources
declare -A covered=()
while read -r suite entry; do
  [[ $entry == "$ours":* ]] || covered[$suite]=1
done < <(apt-get indextargets --format '$(RELEASE) $(SOURCESENTRY)' 'Created-By: Sources' 2>/dev/null)
stanza() {   # URI SUITE...: one deb-src stanza for the suites not covered elsewhere
  local uri=$1 suites=() suite
  shift
  for suite in "$@"; do [[ -n ${covered[$suite]:-} ]] || suites+=("$suite"); done
  [[ ${#suites[@]} -gt 0 ]] || return 0
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n\n' \
    "$uri" "${suites[*]}" /usr/share/keyrings/debian-archive-keyring.gpg
}
wanted=$(stanza http://deb.debian.org/debian bookworm bookworm-updates
  stanza http://deb.debian.org/debian-security bookworm-security)
if [[ $wanted != "$(cat "$ours" 2>/dev/null)" ]]; then
  if [[ -n $wanted ]]; then
    echo "windows-deps: deb-src entries for $(sed -n 's/^Suites: //p' <<<"$wanted" | tr '\n' ' ')in $ours" >&2
    "${sudo[@]}" tee "$ours" >/dev/null <<<"$wanted"
  else
    echo "windows-deps: the machine's own deb-src entries cover every suite; $ours goes" >&2
    "${sudo[@]}" rm -f "$ours"
  fi
  "${sudo[@]}" apt-get update -qq
fi

# Every source version apt knows of for a package, newest first.
source_versions() {
  local versions=() v i j
  mapfile -t versions < <(apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -u)
  [[ ${#versions[@]} -gt 0 ]] || { echo "windows-deps: apt knows no source package '$1'" >&2; return 1; }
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

# Unpacks a fresh, patched tree of package $1 at version $2 into $3.
unpack() {
  local pkg=$1 ver=$2 dest=$3 dsc
  dsc=$cache/src/${pkg}_${ver#*:}.dsc
  rm -rf "$dest"
  mkdir -p "$(dirname "$dest")"
  dpkg-source --no-check -x "$dsc" "$dest" >/dev/null
}

build_zlib() {
  local src=$1 f
  (cd "$src"
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
      inftrees trees uncompr zutil; do
      "$triple-gcc-posix" $ccflags -c "$f.c" -o "$f.o"
    done
    "$triple-ar" rcs libz.a ./*.o
    install -D -m644 libz.a "$prefix/lib/libz.a"
    install -D -m644 -t "$prefix/include" zlib.h zconf.h)
  local version
  version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
  mkdir -p "$prefix/lib/pkgconfig"
  printf 'prefix=%s\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${prefix}/lib -lz\nCflags: -I${prefix}/include\n' \
    "$prefix" "$version" >"$prefix/lib/pkgconfig/zlib.pc"
}

build_libpng() {
  (cd "$1"
    ./configure -q --host="$triple" --prefix="$prefix" --disable-shared --enable-static \
      CFLAGS="$ccflags" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
    make -s -j"$jobs" install)
}

build_libopenmpt() {
  # Impulse Tracker modules only: the loader table keeps the IT loader alone (it also reads
  # its MPTM extension), so the final link drops every other format. No MP3/Vorbis/FLAC
  # decoders, no players, no sound-device libraries.
  local table=$1/soundlib/Sndfile.cpp
  sed -i '/ModuleFormatLoaders\[\] =/,/^};/{/MPT_DECLARE_FORMAT(IT)/!{/MPT_DECLARE_FORMAT(/d}}' "$table"
  [[ $(sed -n '/ModuleFormatLoaders\[\] =/,/^};/p' "$table" | grep -c 'MPT_DECLARE_FORMAT(') -eq 1 ]] ||
    { echo "windows-deps: the loader table of $table is not as expected" >&2; exit 1; }
  # The resampler's tables are computed once at run time; a cached copy on the heap instead of
  # in a static object keeps 360 KB of zeroes out of the executable's data.
  local tables=$1/soundlib/Tables.cpp
  sed -i 's/^\tstatic CResampler s_CachedResampler(true);$/\tstatic const CResampler \&s_CachedResampler = *new CResampler(true);/' "$tables"
  grep -q 'new CResampler(true)' "$tables" ||
    { echo "windows-deps: the cached resampler of $tables is not as expected" >&2; exit 1; }
  # Numbers are formatted through the streams the library uses anyway, rather than through a
  # second floating-point formatter with large tables of its own.
  (cd "$1"
    ./configure -q --host="$triple" --prefix="$prefix" --disable-shared --enable-static \
      --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
      --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
      --without-portaudio --without-portaudiocpp --without-sndfile --without-flac \
      --without-pulseaudio --without-sdl2 \
      CFLAGS="$cflags" CXXFLAGS="$cflags -DMPT_LIBCXX_QUIRK_NO_TO_CHARS_FLOAT" CC="$triple-gcc-posix" CXX="$triple-g++-posix"
    # Nor are the other loaders compiled, except those holding sample decoders and command
    # conversions that the IT loader shares.
    sed -i -E '/^\tsoundlib\/libopenmpt_la-[Ll]oad_[A-Za-z0-9_]+\.lo \\$/{/Load_(it|s3m|ams|dmf|mod)\.lo/!d}' Makefile
    make -s -j"$jobs" install)
}

build_libsdl2() {
  # Video, audio (WASAPI and DirectSound), events and timers; no input devices besides the
  # keyboard and mouse, no 2D renderer, no GLES or Vulkan; optimised for size, as nothing of it
  # runs hot: the frames are drawn by OpenGL, and converting the mixed sound to the device's
  # format is a small share of a core. The dynamic API is off: its jump
  # table refers to every SDL function, which keeps all of them in the executable, and a
  # self-contained program has no SDL library to be redirected to.
  local dynapi=$1/src/dynapi/SDL_dynapi.h
  sed -i 's/^#define SDL_DYNAMIC_API 1$/#define SDL_DYNAMIC_API 0/' "$dynapi"
  grep -q '^#define SDL_DYNAMIC_API 0$' "$dynapi" ||
    { echo "windows-deps: $dynapi does not define SDL_DYNAMIC_API as expected" >&2; exit 1; }
  cmake -S "$1" -B "$1/build" -G Ninja -Wno-dev --toolchain "$root/cmake/mingw-w64.cmake" \
    -DORVANTA_WINDOWS_ARCH="$arch" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$ccflags" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_RENDER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_XINPUT=OFF -DSDL_RENDER_D3D=OFF \
    -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF >/dev/null
  cmake --build "$1/build" --parallel "$jobs" >/dev/null
  cmake --install "$1/build" >/dev/null
}

# What a library's build depends on besides its source: its build function, the flags and,
# for the CMake build, the toolchain file.
recipe() {
  { declare -f "build_$1"; if [[ $1 == libopenmpt ]]; then echo "$cflags"; else echo "$ccflags"; fi; if [[ $1 == libsdl2 ]]; then cat "$root/cmake/mingw-w64.cmake"; fi; } |
    sha256sum | cut -c1-16
}

# A library's build talks a lot; it goes to a log, whose end is shown when the build fails.
log=""
trap 'status=$?; if [[ $status -ne 0 && -n $log ]]; then tail -n 60 "$log" >&2; echo "windows-deps: failed; the whole log is $log" >&2; fi' EXIT

forced=0
for pkg in zlib libpng1.6 libopenmpt libsdl2; do
  stamp=$prefix/.built-$pkg
  # The newest version the archive gives; one it lists but does not serve (a mirror that lags)
  # is said and passed over, and the Windows stage compares what was built with the machine's.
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
    echo "windows-deps: $pkg $candidate is listed but cannot be fetched ($(grep -m1 '^E:' "$cache/src/fetch.log" || tail -n 1 "$cache/src/fetch.log")); trying the next older one" >&2
  done < <(source_versions "$pkg")
  [[ -n $ver ]] || { echo "windows-deps: no source of $pkg can be fetched" >&2; exit 1; }
  if [[ $current -eq 1 ]]; then
    echo "windows-deps: $pkg $ver up to date" >&2
    continue
  fi
  echo "windows-deps: building $pkg $ver for $triple" >&2
  start=$SECONDS
  rm -f "$stamp"
  unpack "$pkg" "$ver" "$cache/build/$pkg"
  log=$cache/build/$pkg.log
  "build_${pkg%1.6}" "$cache/build/$pkg" >"$log" 2>&1
  log=""
  echo "$want" >"$stamp"
  echo "windows-deps: $pkg built in $((SECONDS - start)) s" >&2
  [[ "$pkg" == zlib ]] && forced=1        # libpng links zlib
  [[ "$pkg" == libpng1.6 ]] && forced=0
done
echo "$prefix"
