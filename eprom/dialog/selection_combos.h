// The dialog side of the selection tables: filling the audio and tuner combo
// boxes and mapping between a box's entries, table rows and image codes. All
// mapping goes through the entry names (the tuner box is sorted, so its
// indexes differ from the rows).
//
// Each box is filled once per run: a program-wide fill count per box is set to
// the row count on the first fill and never reset. Selecting an entry from the
// program sends no notification, so showing a code never stores one.
#ifndef QV_EPROM_SELECTION_COMBOS_H
#define QV_EPROM_SELECTION_COMBOS_H

#include <windows.h>

#include <cstdint>

#include "config_image.h"
#include "selection_tables.h"

// Fills boxes 1131 (USB audio) and 1133 (external audio) when not yet filled
// and selects the entries of usbAudioType and extAudioType.
void FillAudioCombos(HWND dialog, const ConfigImage &image);

// Fills box 1134 (tuner) when not yet filled and selects tunerType's entry.
void FillTunerCombo(HWND dialog, const ConfigImage &image);

// The row whose entry sits at the low byte of selection; when none does (no
// selection, -1) warns "Invalid Combo Box Index" and gives row 0.
uint8_t SelectionToRow(HWND combo, int selection, const SelectionTable &table);

// SelectionToRow with the box's current selection: the row the user picked.
uint8_t SelectedRow(HWND combo, const SelectionTable &table);

// The combo index of row's entry.
uint8_t RowToSelection(HWND combo, uint8_t row, const SelectionTable &table);

// The first row with code; when none has it warns "Invalid Table Index"
// (owned by combo) and gives row 0. The image keeps its code.
uint8_t CodeToRow(HWND combo, uint8_t code, const SelectionTable &table);

#endif  // QV_EPROM_SELECTION_COMBOS_H
