# qv_add_program(NAME RC_SCRIPT SOURCES...): one of the two programs — its own
# sources and resource script on top of the application frame, the device
# library and the image layer's shared helpers. On Linux the stand-in's entry
# point calls WinMain; on Windows it is a GUI-subsystem executable.
function(qv_add_program name rc)
  add_executable(${name} WIN32 ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE appframe propdev qv_image)
  if(NOT WIN32)
    target_link_libraries(${name} PRIVATE qv_winmain)
  endif()
  qv_add_resources(${name} ${rc})
  if(WIN32)
    # dshow.h pulls in strsafe.h, which would retire wsprintfA, the formatter
    # of every number the dialogs show.
    target_compile_definitions(${name} PRIVATE STRSAFE_NO_DEPRECATE)
  endif()
endfunction()
