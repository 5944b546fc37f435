# qv_add_program(NAME RC_SCRIPT SOURCES src... LIBRARIES lib...): one of the
# programs — its entry sources and resource script on top of its dialog
# library and the application frame. On Linux the stand-in's entry point calls
# WinMain; on Windows it is a GUI-subsystem executable.
function(qv_add_program name rc)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "SOURCES;LIBRARIES")
  add_executable(${name} WIN32 ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} appframe)
  # Nothing in a program refers to WinMain: only the entry code does (the C
  # runtime's, or the stand-in's), linked after the frame. Pull it in.
  target_link_options(${name} PRIVATE -Wl,--undefined=WinMain)
  if(NOT WIN32)
    target_link_libraries(${name} PRIVATE qv_winmain)
  endif()
  qv_add_resources(${name} ${rc})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()
