# qvBurn: the programmer dialog and the EEPROM transfer on top of the image
# layer, the application frame and the device library. Included from this
# folder's CMakeLists.txt, which is read before propdev/ and appframe/: their
# targets are checked by folder here and resolved when the build is generated.
set(QVBURN_SOURCES
  dialog_refresh.cpp
  edit_fields.cpp
  eeprom_transfer.cpp
  programmer_dialog.cpp
  programmer_state.cpp
  qvburn_main.cpp
  selection_combos.cpp
  string_edits.cpp
  warnings.cpp
)

foreach(folder propdev appframe)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
    message(STATUS "qvBurn: not built yet, ${folder}/ is missing")
    return()
  endif()
endforeach()
set(QVBURN_DEPENDS qv_image appframe propdev)
if(NOT WIN32)
  if(NOT TARGET qv_winmain OR NOT COMMAND qv_add_resources)
    message(STATUS "qvBurn: not built yet, the stand-in's entry point or resource compiler is missing")
    return()
  endif()
  list(APPEND QVBURN_DEPENDS qv_winmain)
endif()

add_executable(qvBurn WIN32 ${QVBURN_SOURCES})
target_include_directories(qvBurn PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(qvBurn PRIVATE ${QVBURN_DEPENDS})

if(COMMAND qv_add_resources)
  qv_add_resources(qvBurn qvBurn.rc)
else()
  enable_language(RC)
  target_sources(qvBurn PRIVATE qvBurn.rc)
endif()

if(WIN32)
  # dshow.h pulls in strsafe.h, which would retire wsprintfA, the formatter of
  # every number the dialog shows.
  target_compile_definitions(qvBurn PRIVATE STRSAFE_NO_DEPRECATE)
endif()
