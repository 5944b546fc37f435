# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE): the zip has
# its top folder; an installer has none (NSIS would warn and drop it).
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
