# qvBurn: the programmer dialog and the EEPROM transfer on top of the image
# layer, the application frame and the device library. Included from this
# folder's CMakeLists.txt.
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

qv_add_program(qvBurn qvBurn.rc ${QVBURN_SOURCES})
