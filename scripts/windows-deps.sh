#!/usr/bin/env bash
# Builds the libraries the Windows executable links (zlib, libpng, libopenmpt, SDL2) as static
# mingw-w64 libraries from Debian's own source packages, into a prefix outside the work tree:
#
#   scripts/windows-deps.sh [i686|x86_64]      # prints the prefix as its last line
#
# The prefix is ${XDG_CACHE_HOME:-~/.cache}/orvanta/windows-<arch>/prefix. How the sources are
# found and when a library is rebuilt: scripts/debian-sources.sh. The Windows stage of CI compares
# the versions built ($prefix/.built-<package>) with the machine's own.
set -euo pipefail
source "$(dirname "$0")/common.sh"
arch=${1:-$defaultWindowsArch}
case "$arch" in i686|x86_64) ;; *) echo "windows-deps: arch must be i686 or x86_64, not '$arch'" >&2; exit 2 ;; esac
triple=$arch-w64-mingw32
target=$triple
tag=windows-deps
cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvanta/windows-$arch
# Sections let the final link drop whatever the program never reaches.
cflags="-O2 -ffunction-sections -fdata-sections"
# The libraries written in C (zlib, libpng, SDL2). On 32-bit Windows their DWARF unwind tables
# serve nothing, as no C++ exception may pass through C frames, and they weigh 100 kB.
ccflags=$cflags
[[ $arch == i686 ]] && ccflags+=" -fno-asynchronous-unwind-tables"

# shellcheck source=scripts/debian-sources.sh
source "$root/scripts/debian-sources.sh"

build_zlib() {
  zlib_static "$1" "$triple-gcc-posix" "$triple-ar" $ccflags
}

build_libpng() {
  # The stock configuration, told the zlib it is built against, as libpng's configure does.
  local vernum
  vernum=$(sed -n 's/^#define ZLIB_VERNUM \(0x[0-9a-f]*\)$/\1/p' "$prefix/include/zlib.h")
  [[ -n $vernum ]] || { echo "windows-deps: $prefix/include/zlib.h defines no ZLIB_VERNUM" >&2; exit 1; }
  sed "s|^#define PNG_ZLIB_VERNUM 0 /\* unknown \*/\$|#define PNG_ZLIB_VERNUM $vernum|" \
    "$1/scripts/pnglibconf.h.prebuilt" >"$1/pnglibconf.h"
  grep -q "^#define PNG_ZLIB_VERNUM $vernum\$" "$1/pnglibconf.h" ||
    { echo "windows-deps: $1/scripts/pnglibconf.h.prebuilt does not define PNG_ZLIB_VERNUM as expected" >&2; exit 1; }
  libpng_static "$1" "$triple-gcc-posix" "$triple-ar" $ccflags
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
  sdl2_seeded_configure "$1" >/dev/null
  cmake --build "$1/build" --parallel "$jobs" >/dev/null
  cmake --install "$1/build" >/dev/null
}

sdl2_configure() {
  cmake -S "$1" -B "$2" -G Ninja -Wno-dev --toolchain "$root/cmake/mingw-w64.cmake" \
    -DORVANTA_WINDOWS_ARCH="$arch" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$ccflags" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_RENDER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_XINPUT=OFF -DSDL_RENDER_D3D=OFF \
    -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF "${@:3}"
}

sdl2_configure_inputs() {
  echo "$ccflags"
  "$triple-gcc-posix" --version | sed -n 1p
  cat "$root/cmake/mingw-w64.cmake"
}

# What a library's build depends on besides its source: its build function, the flags and,
# for the CMake build, its configure and recorded answers.
recipe() {
  { declare -f "build_$1"; if [[ $1 == libopenmpt ]]; then echo "$cflags"; else echo "$ccflags"; fi; if [[ $1 == libsdl2 ]]; then sdl2_recipe; fi
    if [[ $1 == zlib ]]; then declare -f compile_each zlib_static zlib_pc; fi
    if [[ $1 == libpng ]]; then declare -f compile_each libpng_static; fi; } |
    sha256sum | cut -c1-16
}

build_packages zlib libpng1.6 libopenmpt libsdl2
echo "$prefix"
