# The Windows installer, made by CPack's NSIS generator (makensis of the
# build machine), beside the zip and with the same files: Start-menu entries
# for qvBurn and qvProbe, qvtool's folder on the PATH when asked, an
# uninstaller, and the simulated board as an optional component that
# registers it (training machines). Silent: setup.exe /S [/BOARD]
# [/PATH=USER|ALL] [/D=FOLDER]; Uninstall.exe /S. Included from
# packaging/CMakeLists.txt before include(CPack).
include(CPackComponent)
include(${PROJECT_SOURCE_DIR}/windows/version/version_strings.cmake)

set(CPACK_PACKAGE_VENDOR qvtools)
set(CPACK_PACKAGE_INSTALL_DIRECTORY qvtools)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY qvtools)
set(CPACK_NSIS_PACKAGE_NAME "qvtools ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "qvtools ${PROJECT_VERSION}")
# 64-bit programs: the 64-bit Program Files, registry and regsvr32.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MODIFY_PATH ON)
set(CPACK_PACKAGE_EXECUTABLES qvBurn "qvBurn EEPROM Programmer" qvProbe "qvProbe Property Demo")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\qvBurn.exe")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/eprom/dialog/qvBurn.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/eprom/dialog/qvBurn.ico)
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "Call qvRegisterBoard")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "Call un.qvUnregisterBoard")
# The installer's own version resource (the template has no place for it).
set(CPACK_QV_FILE_VERSION ${QV_FILE_VERSION})
set(CPACK_QV_COPYRIGHT ${QV_COPYRIGHT})

# The programs, the man page and the notices are what every installation
# gets; the board is asked for.
set(programs Unspecified)
if(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME)
  set(programs ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
endif()
cpack_add_component(${programs} DISPLAY_NAME "qvBurn, qvProbe and qvtool" REQUIRED)
cpack_add_component(simboard DISPLAY_NAME "Simulated board (training machines)"
  DESCRIPTION "A simulated QV board registered as a video capture device, so that the programs run without hardware"
  DISABLED)

# The template: CMake's own, with a 64-bit Unicode target, the version
# resource and qvtools.nsh put in. Each edit is checked, so that a CMake
# whose template has moved on fails here rather than makes another installer.
# The pairs (text, its replacement) are a CMake list: no semicolons in them.
set(template ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in)
file(READ ${template} text)
set(edits
  "  !define VERSION "
  "  Target amd64-unicode
  VIProductVersion \"@CPACK_QV_FILE_VERSION@\"
  VIFileVersion \"@CPACK_QV_FILE_VERSION@\"
  VIAddVersionKey /LANG=1033 \"ProductName\" \"@CPACK_PACKAGE_NAME@\"
  VIAddVersionKey /LANG=1033 \"CompanyName\" \"@CPACK_PACKAGE_VENDOR@\"
  VIAddVersionKey /LANG=1033 \"FileDescription\" \"@CPACK_NSIS_PACKAGE_NAME@ Setup\"
  VIAddVersionKey /LANG=1033 \"FileVersion\" \"@CPACK_QV_FILE_VERSION@\"
  VIAddVersionKey /LANG=1033 \"ProductVersion\" \"@CPACK_PACKAGE_VERSION@\"
  VIAddVersionKey /LANG=1033 \"LegalCopyright\" \"@CPACK_QV_COPYRIGHT@\"
  !define VERSION "
  "\nFunction .onInit\n"
  "\n@QV_NSH@\nFunction .onInit\n"
  "  noOptionsPage:\nFunctionEnd"
  "  noOptionsPage:\n  Call qvCommandLine\nFunctionEnd")
file(READ ${CMAKE_CURRENT_LIST_DIR}/qvtools.nsh QV_NSH)
while(edits)
  list(POP_FRONT edits from to)
  string(FIND "${text}" "${from}" at)
  string(FIND "${text}" "${from}" last REVERSE)
  if(at EQUAL -1 OR NOT at EQUAL last)
    message(FATAL_ERROR "installer.cmake: ${template} has not one \"${from}\"")
  endif()
  string(REPLACE "@QV_NSH@" "${QV_NSH}" to "${to}")
  string(REPLACE "${from}" "${to}" text "${text}")
endwhile()
set(dir ${CMAKE_CURRENT_BINARY_DIR}/nsis)
file(WRITE ${dir}/NSIS.template.in "${text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template}
             ${CMAKE_CURRENT_LIST_DIR}/qvtools.nsh)
set(CPACK_MODULE_PATH ${dir} ${CMAKE_MODULE_PATH})

# Per generator: the zip keeps its top folder, which NSIS cannot have.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_options.cmake)
