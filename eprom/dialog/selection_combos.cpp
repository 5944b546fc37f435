/*
 * Translates between image codes, table rows and combo-box indexes. Showing a code goes from code
 * to row to index through CodeToRow and RowToSelection; reading a pick goes from index to row
 * through SelectionToRow. Both paths look names up in the box itself, so FillOnce has to run
 * before either.
 */
#include "selection_combos.h"

#include "programmer_ids.h"
#include "warnings.h"

namespace {

// Program-wide fill counts, one per box.
size_t g_nUsbAudioFill = 0;
size_t g_nExtAudioFill = 0;
size_t g_nTunerFill = 0;

// Thin wrappers over the combo-box messages.
int ComboAddString(HWND combo, const char *text) {
  return static_cast<int>(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
void ComboSetSel(HWND combo, int index) {
  SendMessageA(combo, CB_SETCURSEL, index, 0);
}
int ComboGetSel(HWND combo) {
  return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
}
// The search starts at the first entry, ignores case and accepts a prefix, so a name that begins
// an earlier entry finds that entry instead.
int ComboFind(HWND combo, const char *text) {
  return static_cast<int>(
      SendMessageA(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

void FillOnce(HWND combo, const SelectionTable &table, size_t &fillCount) {
  // A second fill would append the names again, since CB_ADDSTRING does not replace entries.
  if (fillCount != 0) return;
  for (size_t r = 0; r < table.count; ++r) ComboAddString(combo, table.rows[r].name);
  fillCount = table.count;
}

void ShowCode(HWND combo, uint8_t code, const SelectionTable &table) {
  ComboSetSel(combo, RowToSelection(combo, CodeToRow(combo, code, table), table));
}

}  // namespace

uint8_t SelectionToRow(HWND combo, int selection, const SelectionTable &table) {
  // No selection (-1) becomes 255 here, so it cannot equal the -1 that ComboFind returns for a
  // name the box lacks.
  const int wanted = selection & 0xFF;
  for (size_t r = 0; r < table.count; ++r) {
    if (ComboFind(combo, table.rows[r].name) == wanted) return static_cast<uint8_t>(r);
  }
  ShowWarning(combo, "Invalid Combo Box Index");
  return 0;
}

uint8_t SelectedRow(HWND combo, const SelectionTable &table) {
  return SelectionToRow(combo, ComboGetSel(combo), table);
}

uint8_t RowToSelection(HWND combo, uint8_t row, const SelectionTable &table) {
  // A row past the table falls back to row 0, so the table needs at least one row.
  if (row >= table.count) row = 0;
  return static_cast<uint8_t>(ComboFind(combo, table.rows[row].name));
}

uint8_t CodeToRow(HWND combo, uint8_t code, const SelectionTable &table) {
  bool found = false;
  const uint8_t row = FindRowByCode(table, code, &found);
  if (!found) ShowWarning(combo, "Invalid Table Index");
  return row;
}

void FillAudioCombos(HWND dialog, const ConfigImage &image) {
  HWND usb = GetDlgItem(dialog, IDC_USB_AUDIO);
  FillOnce(usb, UsbAudioTable, g_nUsbAudioFill);
  ShowCode(usb, image.usbAudioType, UsbAudioTable);

  HWND ext = GetDlgItem(dialog, IDC_EXT_AUDIO);
  FillOnce(ext, ExtAudioTable, g_nExtAudioFill);
  ShowCode(ext, image.extAudioType, ExtAudioTable);
}

void FillTunerCombo(HWND dialog, const ConfigImage &image) {
  HWND tuner = GetDlgItem(dialog, IDC_TUNER);
  FillOnce(tuner, TunerTable, g_nTunerFill);
  ShowCode(tuner, image.tunerType, TunerTable);
}
