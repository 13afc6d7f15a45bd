# orvanta_optional_library(<target> <prefix> <pkg-config module> <source using it> <source without it>
#                          [ENABLED <bool>] [WITHOUT <what the build then lacks>])
#
# A piece that uses a Linux library where there is one: when the module is found (on Linux, and
# only when ENABLED, which defaults to ON), <target> compiles the first source and links the
# library as PkgConfig::<prefix>; otherwise it compiles the second, which offers the same
# interface without it, and the configure step says what the build lacks.
function(orvanta_optional_library target prefix module with without)
  cmake_parse_arguments(L "" "ENABLED;WITHOUT" "" ${ARGN})
  if(NOT DEFINED L_ENABLED)
    set(L_ENABLED ON)
  endif()
  if(L_ENABLED AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(${prefix} IMPORTED_TARGET GLOBAL ${module})
  endif()
  if(TARGET PkgConfig::${prefix})
    target_sources(${target} PRIVATE ${with})
    target_link_libraries(${target} PRIVATE PkgConfig::${prefix})
  else()
    if(L_WITHOUT)
      message(STATUS "Building without ${L_WITHOUT}")
    endif()
    target_sources(${target} PRIVATE ${without})
  endif()
endfunction()
