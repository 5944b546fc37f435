// The dialog side of the string area and the size bookkeeping. These lean on
// the edit notifications: setting edit 1220's text runs its update handler,
// which runs SetOemLength, and setting a string edit's text runs PlaceString
// for its kind. All work on the program-wide ImageSizes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "config_image.h"
#include "string_area.h"

// Takes edit's text (at most 259 bytes, ANSI code page) as kind's string:
// removes the old descriptor, packs the area and appends the new one; then
// shows the OEM length, which recomputes and shows the sizes. A text that does
// not fit behind the other strings is cut to what fits.
void PlaceString(HWND dialog, HWND edit, ConfigImage &image, StringKind kind);

// Stores total and the OEM reserved length in the sizes, recomputes used and
// available, puts the low 8 bits into oemDataLength and shows used (1118) and
// available (1121) with "%x". Moves no string.
void SetOemLength(HWND dialog, ConfigImage &image, int32_t total, int32_t oemLength);

// Sets edit 1220 to oemDataLength with "%x"; its handler does the rest.
void ShowOemLength(HWND dialog, const ConfigImage &image);

// Sets edit's text to slot's string as SlotAnsiText gives it.
void ShowStringSlot(HWND edit, const ConfigImage &image, int slot);

// Whether edit's text is exactly SlotAnsiText: false when the text was cut
// or dropped because it did not fit, or holds what the code page cannot
// carry through UTF-16. Where the edit has wide text of its own (Windows),
// that must be the slot's too: a character the code page lacks is stored as
// its default character, which the edit does not show.
bool EditShowsSlot(HWND edit, const ConfigImage &image, int slot);
