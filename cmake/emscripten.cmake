# Build for a web page with Debian's emscripten, over the static libraries that
# scripts/web-deps.sh builds:
#
#   cmake --toolchain cmake/emscripten.cmake -DORVANTA_WEB_PREFIX=<prefix of the libraries> ...
#
# Emscripten's own toolchain file does the rest. Libraries and pkg-config files are looked up
# in the prefix first, then in emscripten's sysroot, never in the build machine's.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE ORVANTA_EMSCRIPTEN_ROOT
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${ORVANTA_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# try_compile projects re-read this file; they need the same answers.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANTA_WEB_PREFIX)
if(ORVANTA_WEB_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${ORVANTA_WEB_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} ${ORVANTA_WEB_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
