# Fltk::fltk: FLTK 1.3 from Debian's libfltk1.3-dev, with the X11 libraries it
# needs, as one imported target (the package ships no CMake config of its
# own that works from /usr).
find_package(X11 REQUIRED)
find_library(QV_FLTK_LIBRARY NAMES fltk REQUIRED)
find_path(QV_FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)
mark_as_advanced(QV_FLTK_LIBRARY QV_FLTK_INCLUDE_DIR)

add_library(Fltk::fltk UNKNOWN IMPORTED)
set_target_properties(Fltk::fltk PROPERTIES
  IMPORTED_LOCATION "${QV_FLTK_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${QV_FLTK_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${X11_LIBRARIES}")
