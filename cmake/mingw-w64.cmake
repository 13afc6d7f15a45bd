# Cross build for Windows with Debian's mingw-w64 compilers (the posix thread model, which
# std::thread needs with GCC 12).
#
#   cmake --preset windows-x86_64     (CMakePresets.json; scripts/windows.sh sets the prefix)
#   cmake --toolchain cmake/mingw-w64.cmake -DORVANTA_WINDOWS_ARCH=x86_64 \
#         -DORVANTA_WINDOWS_PREFIX=<prefix of the static dependencies> ...
#
# ORVANTA_WINDOWS_ARCH is i686 (32-bit) or x86_64 (64-bit), and must be named: the scripts pick
# the default. Libraries and pkg-config files are looked up only in the prefix and the
# toolchain's own sysroot, never in the build machine's.
if(NOT ORVANTA_WINDOWS_ARCH MATCHES "^(i686|x86_64)$")
  message(FATAL_ERROR "ORVANTA_WINDOWS_ARCH must be i686 or x86_64, not '${ORVANTA_WINDOWS_ARCH}'")
endif()
# try_compile projects re-read this file; they need the same answers.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANTA_WINDOWS_ARCH ORVANTA_WINDOWS_PREFIX)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${ORVANTA_WINDOWS_ARCH})
set(ORVANTA_WINDOWS_TRIPLE ${ORVANTA_WINDOWS_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${ORVANTA_WINDOWS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANTA_WINDOWS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANTA_WINDOWS_TRIPLE}-windres)
set(CMAKE_AR ${ORVANTA_WINDOWS_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORVANTA_WINDOWS_TRIPLE}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ORVANTA_WINDOWS_TRIPLE})
if(ORVANTA_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${ORVANTA_WINDOWS_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} ${ORVANTA_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries carry their own dependencies only in pkg-config's --static answer.
set(PKG_CONFIG_ARGN --static)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# One self-contained executable: the C and C++ runtimes and winpthreads are linked in, so that
# only system DLLs remain to be imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
