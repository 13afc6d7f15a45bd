#!/usr/bin/env bash
# Builds the libraries the web page links (zlib, libpng, libopenmpt, SDL2) as static WebAssembly
# libraries with Debian's emscripten, from Debian's own source packages, into a prefix outside
# the work tree:
#
#   scripts/web-deps.sh          # prints the prefix as its last line
#
# The prefix is ${XDG_CACHE_HOME:-~/.cache}/orvanta/web/prefix. How the sources are found and
# when a library is rebuilt: scripts/debian-sources.sh. Emscripten's
# own ports download their sources, which a build machine without a network cannot do, and its
# bundled SDL is the 1.x API: hence these.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tag=web-deps
cache=${XDG_CACHE_HOME:-$HOME/.cache}/orvanta/web
jobs=${ORVANTA_JOBS:-2}
# shellcheck source=scripts/emscripten-env.sh
source "$root/scripts/emscripten-env.sh"
# Sections let the final link drop whatever the program never reaches. No threads: a page
# without cross-origin isolation has no shared memory.
cflags="-O2 -ffunction-sections -fdata-sections"
# shellcheck source=scripts/debian-sources.sh
source "$root/scripts/debian-sources.sh"

build_zlib() {
  zlib_static "$1" emcc emar $cflags -DZ_HAVE_UNISTD_H
}

build_libpng() {
  # The stock configuration.
  cp "$1/scripts/pnglibconf.h.prebuilt" "$1/pnglibconf.h"
  libpng_static "$1" emcc emar $cflags -DPNG_ARM_NEON_OPT=0
}

build_libopenmpt() {
  # The library alone, from the source list of its own Makefile.am, without configure: nothing
  # optional is wanted, and every configure test would be a slow compiler run.
  libopenmpt_trim "$1"
  (cd "$1"
    local file
    sed -n -E 's/^(MPT_FILES_(COMMON|SOUNDLIB|SOUNDDSP)|libopenmpt_la_SOURCES) \+= (.*\.cpp)$/\3/p' Makefile.am |
      while read -r file; do libopenmpt_unused_loader "$file" || echo "$file"; done >sources.txt
    [[ $(wc -l <sources.txt) -gt 50 ]] || { echo "web-deps: Makefile.am lists too few sources" >&2; exit 1; }
    # Numbers are formatted through the streams the library uses anyway, rather than through a
    # second floating-point formatter with large tables of its own.
    compile_each em++ $cflags -std=c++17 -DLIBOPENMPT_BUILD -DMPT_LIBCXX_QUIRK_NO_TO_CHARS_FLOAT \
      -Ibuild/svn_version -I. -Isrc -Icommon <sources.txt
    rm -f libopenmpt.a
    sed 's/$/.o/' sources.txt | xargs emar rcs libopenmpt.a
    install -D -m644 libopenmpt.a "$prefix/lib/libopenmpt.a"
    install -D -m644 -t "$prefix/include/libopenmpt" libopenmpt/libopenmpt.h libopenmpt/libopenmpt.hpp \
      libopenmpt/libopenmpt_config.h libopenmpt/libopenmpt_version.h libopenmpt/libopenmpt_ext.h \
      libopenmpt/libopenmpt_ext.hpp
    local version
    version=$(sed -n 's/^#define OPENMPT_API_VERSION_STRING "\(.*\)"/\1/p' libopenmpt/libopenmpt_version.h)
    mkdir -p "$prefix/lib/pkgconfig"
    printf 'prefix=%s\nName: libopenmpt\nDescription: Tracker module player based on OpenMPT\nVersion: %s\nLibs: -L${prefix}/lib -lopenmpt\nCflags: -I${prefix}/include\n' \
      "$prefix" "${version:-0}" >"$prefix/lib/pkgconfig/libopenmpt.pc")
}

# Video, audio and events through the browser; no threads, no input devices besides the
# keyboard and mouse, no 2D renderer.
sdl2_configure() {
  emcmake cmake -S "$1" -B "$2" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$cflags" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
    -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_RENDER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF "${@:3}"
}

sdl2_configure_inputs() {
  echo "$cflags"
  emcc --version | sed -n 1p
}

build_libsdl2() {
  sdl2_seeded_configure "$1"
  cmake --build "$1/build" --parallel "$jobs"
  cmake --install "$1/build"
}

recipe() {
  { declare -f "build_$1" compile_each; echo "$cflags"; emcc --version | sed -n 1p
    if [[ $1 == libopenmpt ]]; then declare -f libopenmpt_trim libopenmpt_unused_loader; fi
    if [[ $1 == libsdl2 ]]; then sdl2_recipe; fi
    if [[ $1 == zlib ]]; then declare -f zlib_static zlib_pc; fi
    if [[ $1 == libpng ]]; then declare -f libpng_static; fi; } | sha256sum | cut -c1-16
}

build_packages zlib libpng1.6 libopenmpt libsdl2
echo "$prefix"
