# Warnings for the project's own targets; third-party headers come in as system includes.
function(orvanta_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wpedantic)
  # The JavaScript that a web build embeds (EM_ASM) names its arguments $0, $1 and so on.
  if(EMSCRIPTEN)
    target_compile_options(${target} PRIVATE -Wno-dollar-in-identifier-extension)
  endif()
endfunction()
