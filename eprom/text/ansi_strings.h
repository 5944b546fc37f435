// The vendor, product and serial-number strings as 8-bit text in the system's
// ANSI code page, the form in which the dialog's edits hold them. The dialog
// places what is typed and shows what an image holds through these, and the
// command-line tool does the same, so both give the same bytes.
#pragma once

#include <cstddef>
#include <string>

#include "config_image.h"
#include "string_area.h"

// An edit holds at most this many bytes of text.
constexpr size_t kAnsiTextBytes = 259;

// Takes ansi (at most its first 259 bytes count) as kind's string: converts it
// from the ANSI code page to UTF-16 and runs PlaceStringText. Returns the
// number of UTF-16 units stored; the text is cut to what fits.
size_t PlaceAnsiString(ConfigImage &img, ImageSizes &sizes, StringKind kind, const char *ansi);

// The number of UTF-16 units ansi converts to (its first 259 bytes).
size_t AnsiTextUnits(const char *ansi);

// The text of slot 1..3 as the dialog shows it: converted to the ANSI code page
// (characters without an equivalent become its default character) and cut to
// 259 bytes on a character boundary. Empty for slot 0 or an empty slot.
std::string SlotAnsiText(const ConfigImage &img, int slot);

// What showing an image in the dialog does to it: the OEM length is shown
// (which recomputes the sizes and makes an odd oemDataLength even), then the
// vendor, product and serial-number strings are shown, each of which places
// its text again behind the others and recomputes the sizes.
void ShowImageStrings(ConfigImage &img, ImageSizes &sizes);
