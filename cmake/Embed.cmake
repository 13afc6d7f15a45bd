# orvanta_embed_assets(<target> <list file>)
#
# Compiles every asset named in <list file> into <target> as the embedded resource table that
# platform/resources.h looks things up in. A list line reads "[NAME:] TYPE ID PATH": NAME the id's
# constant in the product's core/asset_ids.h, TYPE a name such as IT or PNG, ID a 16-bit integer,
# PATH relative to the list file (or absolute). Blank lines and lines starting
# with '#' are skipped. A missing file fails the build with the list's name and line.
#
# A Windows build makes them resources of the executable instead (tools/embed/embed_rc.cmake
# writes the resource script), which platform::findResource reads there.
function(orvanta_embed_assets target list_file)
  get_filename_component(list_abs "${list_file}" ABSOLUTE)
  get_filename_component(list_dir "${list_abs}" DIRECTORY)
  set(depends "${list_abs}")
  file(STRINGS "${list_abs}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*:[ \t]+)?[A-Za-z0-9_]+[ \t]+[0-9]+[ \t]+(.+)$")
      string(STRIP "${CMAKE_MATCH_2}" path)
      if(NOT IS_ABSOLUTE "${path}")
        set(path "${list_dir}/${path}")
      endif()
      if(EXISTS "${path}")
        list(APPEND depends "${path}")
      endif()
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_abs}")

  string(MAKE_C_IDENTIFIER "${target}" ident)
  if(WIN32)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${ident}_resources.rc")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -DLIST=${list_abs} -DOUT=${out} -P ${PROJECT_SOURCE_DIR}/tools/embed/embed_rc.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/tools/embed/embed_rc.cmake ${depends}
      COMMENT "Writing the resource script of ${list_file} for ${target}"
      VERBATIM)
    # The resource compiler reads the assets themselves; a changed asset must compile again.
    set_source_files_properties("${out}" PROPERTIES OBJECT_DEPENDS "${depends}")
    target_sources(${target} PRIVATE "${out}")
    return()
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${ident}_embedded_assets.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND orvanta_embedgen "${list_abs}" "${out}"
    DEPENDS orvanta_embedgen ${depends}
    COMMENT "Embedding the assets of ${list_file} into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()

# orvanta_page_assets(<list file> <embedded list> <folder>)
#
# A web page's share of an asset list. What the page's first frame does not need it fetches as
# files of its own: every "tracks" line, and every line whose NAME ends in "2x" (the double-size
# images, which only a screen with more than a pixel to the unit uses). Those are copied into <folder>, each under its file's name ("@2x" before the extension
# for a double-size image), and <folder>/index.json maps each "TYPE ID" to that name. Every other
# line goes to <embedded list>, its path made absolute, for orvanta_embed_assets. Runs at
# configure time, and again when the list or a copied asset changes.
function(orvanta_page_assets list_file embedded_list folder)
  get_filename_component(list_abs "${list_file}" ABSOLUTE)
  get_filename_component(list_dir "${list_abs}" DIRECTORY)
  file(STRINGS "${list_abs}" lines)
  set(embedded "# Generated from ${list_abs}: what the web page embeds.\n")
  set(index "")
  set(separator "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*(([A-Za-z_][A-Za-z0-9_]*):[ \t]+)?([A-Za-z0-9_]+)[ \t]+([0-9]+)[ \t]+(.+)$")
      continue()
    endif()
    set(name "${CMAKE_MATCH_2}")
    set(type "${CMAKE_MATCH_3}")
    set(id "${CMAKE_MATCH_4}")
    string(STRIP "${CMAKE_MATCH_5}" path)
    set(fetched FALSE)
    if(name STREQUAL "tracks" OR name MATCHES "2x$")
      set(fetched TRUE)
    endif()
    if(NOT fetched)
      string(APPEND embedded "${type} ${id} ${list_dir}/${path}\n")
      continue()
    endif()
    get_filename_component(base "${path}" NAME_WE)
    get_filename_component(extension "${path}" LAST_EXT)
    if(name MATCHES "2x$")
      string(APPEND base "@2x")
    endif()
    configure_file("${list_dir}/${path}" "${folder}/${base}${extension}" COPYONLY)
    string(APPEND index "${separator}\n  \"${type} ${id}\": \"${base}${extension}\"")
    set(separator ",")
  endforeach()
  # Through a scratch copy, so that an unchanged output keeps its time and nothing rebuilds.
  file(WRITE "${embedded_list}.new" "${embedded}")
  configure_file("${embedded_list}.new" "${embedded_list}" COPYONLY)
  file(WRITE "${folder}/index.json.new" "{${index}\n}\n")
  configure_file("${folder}/index.json.new" "${folder}/index.json" COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_abs}")
endfunction()
