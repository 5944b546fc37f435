// The three fixed tables behind the dialog's audio and tuner combo boxes, and
// the code-to-row search. The names are the makers' product names, shown as
// they are; no name in a table is the beginning of another name in it, so a
// prefix search for a row's name finds that row's entry.
#ifndef QV_EPROM_SELECTION_TABLES_H
#define QV_EPROM_SELECTION_TABLES_H

#include <cstddef>
#include <cstdint>

#include "config_image.h"

struct SelectionRow {
  const char *name;
  uint8_t code;
  uint8_t usbFlags;  // USB audio only: the usbFlags bits 4-5 of the row; 0 elsewhere
};

// Rows in table order; the row index is the position, from 0.
struct SelectionTable {
  const SelectionRow *rows;
  size_t count;
};

constexpr size_t kExtAudioRowCount = 4;
constexpr size_t kUsbAudioRowCount = 3;
constexpr size_t kTunerRowCount = 25;

extern const SelectionTable ExtAudioTable;  // extAudioType
extern const SelectionTable UsbAudioTable;  // usbAudioType and usbFlags bits 4-5
extern const SelectionTable TunerTable;     // tunerType; rows 21 and 22 share 0x39

// The first row, in table order, whose code equals code. When none does,
// *found (if given) is set false and row 0 is returned: the caller warns
// "Invalid Table Index" and shows row 0.
uint8_t FindRowByCode(const SelectionTable &table, uint8_t code, bool *found);

// Stores a USB audio choice: usbAudioType gets the row's code, usbFlags bits
// 4-5 the row's bits; every other usbFlags bit stays. A row past the table
// stores row 0, as a selection that matches no row does.
void StoreUsbAudioRow(ConfigImage &img, size_t row);

#endif  // QV_EPROM_SELECTION_TABLES_H
