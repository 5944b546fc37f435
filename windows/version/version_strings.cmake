# The version and copyright strings the Windows files carry (the version
# resources and the installer), from the project's version and LICENSE:
#   QV_FILE_VERSION     1.0.212.0 (four parts, as Windows shows them)
#   QV_VERSION_COMMAS   1,0,212,0 (FILEVERSION, VIProductVersion's parts)
#   QV_COPYRIGHT        Copyright (c) YEAR HOLDER, as LICENSE says it
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE qv_copyright_line REGEX "^Copyright ")
if(NOT qv_copyright_line MATCHES "^Copyright \\([cC]\\) ([0-9][0-9, -]*[0-9]) (.+)$")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) YEAR HOLDER\" line")
endif()
set(QV_COPYRIGHT "Copyright (c) ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")

set(qv_tweak 0)
if(PROJECT_VERSION_TWEAK)
  set(qv_tweak ${PROJECT_VERSION_TWEAK})
endif()
set(QV_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${qv_tweak}")
string(REPLACE "," "." QV_FILE_VERSION "${QV_VERSION_COMMAS}")
