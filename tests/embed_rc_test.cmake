# The resource script and id header generator (tools/embed/embed_rc.cmake) on lists written
# here: a good list becomes one resource line an asset with the right type words and a header
# naming its named ids, and every bad list fails with its name and line and leaves nothing behind.
#
#   cmake -DGENERATOR=<embed_rc.cmake> -DWORK=<scratch folder> -P embed_rc_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/assets")
file(WRITE "${WORK}/assets/a.it" "IMPM")
file(WRITE "${WORK}/assets/b.png" "png")
file(WRITE "${WORK}/assets/c.ico" "ico")
file(WRITE "${WORK}/assets/d.manifest" "<assembly/>")
set(failures "")

function(generate name text)
  file(WRITE "${WORK}/${name}.list" "${text}")
  file(REMOVE "${WORK}/${name}.rc" "${WORK}/${name}.h")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLIST=${WORK}/${name}.list -DOUT=${WORK}/${name}.rc
      -DHEADER=${WORK}/${name}.h -P ${GENERATOR}
    RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
  set(code "${code}" PARENT_SCOPE)
  # CMake wraps the message it prints; the words are what count.
  string(REGEX REPLACE "[ \t\n]+" " " err "${err}")
  set(err "${err}" PARENT_SCOPE)
endfunction()

generate(good "# comment\n\ntracks: IT 102 assets/a.it\nclose:\tPNG 0111 assets/b.png\r\nICON 136 assets/c.ico\ntracks: IT 7 assets/a.it\nMANIFEST 1 assets/d.manifest\n")
if(NOT code EQUAL 0)
  list(APPEND failures "good list failed: ${err}")
else()
  file(STRINGS "${WORK}/good.rc" lines)
  set(expected
    "LANGUAGE 0, 0"
    "102 IT \"${WORK}/assets/a.it\""
    "111 PNG \"${WORK}/assets/b.png\""
    "136 ICON \"${WORK}/assets/c.ico\""
    "1 24 \"${WORK}/assets/d.manifest\"")
  foreach(line IN LISTS expected)
    if(NOT line IN_LIST lines)
      list(APPEND failures "good list: no line '${line}' in the script")
    endif()
  endforeach()
  # The header is compiled as it is: a name once is a constant, a name on several lines an array.
  file(READ "${WORK}/good.h" header)
  foreach(constant
      "inline constexpr std::array<unsigned, 2> tracks{102, 7};"
      "inline constexpr unsigned close = 111;")
    string(FIND "${header}" "${constant}" at)
    if(at LESS 0)
      list(APPEND failures "good list: no '${constant}' in the header")
    endif()
  endforeach()
endif()

# name | list text | what the error must say
set(bad_cases
  "missing|IT 102 assets/a.it\\nPNG 5 assets/none.png\\n|bad-missing.list:2: asset file .*none.png is missing"
  "twice|PNG 7 assets/b.png\\n\\nPNG 7 assets/b.png\\n|bad-twice.list:3: PNG 7 is listed twice"
  "id|PNG 65536 assets/b.png\\n|bad-id.list:1: the id must be a whole number from 0 to 65535"
  "shape|PNG assets/b.png\\n|bad-shape.list:1: expected \"\\[NAME:\\] TYPE ID PATH\""
  "type|PNG-X 3 assets/b.png\\n|bad-type.list:1: expected \"\\[NAME:\\] TYPE ID PATH\""
  "name|3d: PNG 3 assets/b.png\\n|bad-name.list:1: expected \"\\[NAME:\\] TYPE ID PATH\""
  "mixed|x: PNG 3 assets/b.png\\nx: IT 3 assets/a.it\\n|bad-mixed.list:2: x names PNG assets, not IT")
foreach(case IN LISTS bad_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 text)
  list(GET fields 2 message)
  string(REPLACE "\\n" "\n" text "${text}")
  generate(bad-${name} "${text}")
  if(code EQUAL 0)
    list(APPEND failures "${name}: the bad list was accepted")
  elseif(NOT err MATCHES "${message}")
    list(APPEND failures "${name}: expected '${message}', got: ${err}")
  endif()
  file(GLOB left "${WORK}/bad-${name}.rc*" "${WORK}/bad-${name}.h*")
  if(left)
    list(APPEND failures "${name}: ${left} was left behind")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
