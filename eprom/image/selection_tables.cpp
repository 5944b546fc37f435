/*
 * Keeps the fixed choices for external audio, USB audio and tuner type, and converts between row
 * positions and the codes stored in an image. FindRowByCode turns a stored code back into a row of
 * whichever table it is given. StoreUsbAudioRow goes the other way for USB audio, where one choice
 * spans two image fields.
 */
#include "selection_tables.h"

static const SelectionRow kExtAudioRows[] = {
    {"None", 0x00, 0},
    {"AC97", 0x01, 0},
    {"4052", 0x02, 0},
    {"MSP34x5G", 0x10, 0},
};
// The count comes from the header and bounds the loop in FindRowByCode, so a count larger than the
// array would let the search read past its end.
static_assert(sizeof(kExtAudioRows) / sizeof(kExtAudioRows[0]) == kExtAudioRowCount, "rows");

static const SelectionRow kUsbAudioRows[] = {
    {"None", 0x00, 0x00},
    {"AC97", 0x01, 0x10},
    {"MSP34x5G (I2S)", 0x10, 0x20},
};
static_assert(sizeof(kUsbAudioRows) / sizeof(kUsbAudioRows[0]) == kUsbAudioRowCount, "rows");

// One row per line, as the table is read.
// clang-format off
static const SelectionRow kTunerRows[] = {
    {"MK2 FI1216/FM1216", 0x10, 0},
    {"MK2 FI1236/FM1236", 0x11, 0},
    {"MK2 FI1246/FM1246", 0x12, 0},
    {"MK2 FI1256/FM1256", 0x13, 0},
    {"MK2 FI1286/FM1286", 0x14, 0},
    {"MK2 FI1256MP", 0x15, 0},
    {"MK2 FI1216MF", 0x16, 0},
    {"MK2 FQ1216MP", 0x17, 0},
    {"MK2 FQ1216ME", 0x18, 0},
    {"MK3 FQ1236/FM1236", 0x1C, 0},
    {"MK3 FQ1286/FM1286", 0x1D, 0},
    {"MK3 FQ1216ME/FM1216ME", 0x1E, 0},
    {"LG TALN-H200T", 0x24, 0},
    {"LG TALN-J200T", 0x25, 0},
    {"LG TALN-M200T", 0x26, 0},
    {"LG TALN-Z200T", 0x27, 0},
    {"LG TALN-S200T", 0x28, 0},
    {"SONY BTF-ZB45X", 0x30, 0},
    {"SONY BTF-ZG45X", 0x31, 0},
    {"SONY BTF-ZK45X", 0x32, 0},
    {"SAMSUNG 9082", 0x38, 0},
    {"FORWARD 801FR", 0x39, 0},
    {"SAMSUNG 3081", 0x39, 0},  // same code: shown back as "FORWARD 801FR"
    {"ALPS TSCH6", 0x80, 0},
    {"OEM Tuner", 0xFF, 0},
};
// clang-format on
static_assert(sizeof(kTunerRows) / sizeof(kTunerRows[0]) == kTunerRowCount, "rows");

const SelectionTable ExtAudioTable = {kExtAudioRows, kExtAudioRowCount};
const SelectionTable UsbAudioTable = {kUsbAudioRows, kUsbAudioRowCount};
const SelectionTable TunerTable = {kTunerRows, kTunerRowCount};

uint8_t FindRowByCode(const SelectionTable &table, uint8_t code, bool *found) {
  for (size_t row = 0; row < table.count; ++row) {
    if (table.rows[row].code == code) {
      if (found != nullptr) *found = true;
      return static_cast<uint8_t>(row);
    }
  }
  // Row 0 is also a real match, so only found tells the two apart: in UsbAudioTable code 0x00
  // gives row 0 with true, code 0x05 gives row 0 with false.
  if (found != nullptr) *found = false;
  return 0;
}

void StoreUsbAudioRow(ConfigImage &img, size_t row) {
  const SelectionRow &r = kUsbAudioRows[row < kUsbAudioRowCount ? row : 0];
  img.usbAudioType = r.code;
  // The old path bits are cleared first so that two rows' bits never mix: flags 0x13 with row 2
  // leave 0x03, and adding 0x20 gives 0x23.
  SetUsbFlags(img, static_cast<uint16_t>((GetUsbFlags(img) & ~kUsbAudioPathMask) | r.usbFlags));
}
