# orvanta_embed_assets(<target> <list file>)
#
# Compiles every asset named in <list file> into <target> as the embedded resource table that
# platform/resources.h looks things up in. A list line reads "[NAME:] TYPE ID PATH": NAME the id's
# constant in the product's core/asset_ids.h, TYPE a name such as IT or PNG, ID a 16-bit integer,
# PATH relative to the list file. Blank lines and lines starting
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
      if(EXISTS "${list_dir}/${path}")
        list(APPEND depends "${list_dir}/${path}")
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
