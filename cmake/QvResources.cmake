# qv_add_resources(<target> <script.rc> [INCLUDE_DIRS dir...] [DEPENDS file...])
#
# Compiles the script into <target>. Linux: runs qv_rc into
# ${CMAKE_CURRENT_BINARY_DIR}/<stem>_rc.cpp, which defines
# `const QvResourceTable qv_resources_<stem>` and registers it with
# QvRegisterResources() at static initialisation; the target must link the
# window manager that defines that function. Use it on an executable (or an
# OBJECT library): in a static library nothing would pull the registration
# in. Windows: adds the script to the target for windres.
#
# Quoted #includes and ICON files are found beside the script, then in
# INCLUDE_DIRS. Headers and icons are tracked through a depfile; list in
# DEPENDS any of them that are generated at build time.
function(qv_add_resources target rcfile)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "INCLUDE_DIRS;DEPENDS")
  get_filename_component(rc "${rcfile}" ABSOLUTE)
  get_filename_component(rcdir "${rc}" DIRECTORY)
  get_filename_component(stem "${rc}" NAME_WE)
  set(dirs)
  foreach(d IN LISTS ARG_INCLUDE_DIRS)
    get_filename_component(d "${d}" ABSOLUTE)
    list(APPEND dirs "${d}")
  endforeach()

  if(WIN32)
    enable_language(RC)
    target_sources(${target} PRIVATE "${rc}")
    set_property(SOURCE "${rc}" APPEND PROPERTY INCLUDE_DIRECTORIES "${rcdir}" ${dirs})
    if(ARG_DEPENDS)
      set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS ${ARG_DEPENDS})
    endif()
    return()
  endif()

  set(out "${CMAKE_CURRENT_BINARY_DIR}/${stem}_rc.cpp")
  set(depfile "${CMAKE_CURRENT_BINARY_DIR}/${stem}_rc.d")
  # One rule per generated file: a second target using the same script in
  # this folder shares it (and the first call's INCLUDE_DIRS and DEPENDS).
  get_property(source GLOBAL PROPERTY "QV_RC_SOURCE_OF_${out}")
  if("${source}" STREQUAL "${rc}")
    target_sources(${target} PRIVATE "${out}")
    return()
  elseif(source)
    message(FATAL_ERROR "qv_add_resources: ${rc} and ${source} would both generate ${out}")
  endif()
  set_property(GLOBAL PROPERTY "QV_RC_SOURCE_OF_${out}" "${rc}")
  set(iflags)
  foreach(d IN LISTS dirs)
    list(APPEND iflags -I "${d}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND qv_rc "${rc}" "${out}" ${iflags} --depfile "${depfile}"
    DEPENDS "${rc}" qv_rc ${ARG_DEPENDS}
    DEPFILE "${depfile}"
    COMMENT "Compiling resources ${stem}.rc"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
  set_property(SOURCE "${out}" APPEND PROPERTY INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/platform/rc")
endfunction()
