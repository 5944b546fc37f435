#include "ansi_strings.h"

#include <windows.h>

#include <cstring>

namespace {

// A UTF-16 unit never takes more than 3 bytes in UTF-8 (a pair takes 4).
constexpr int kSlotTextBytes = 3 * static_cast<int>(kMaxSlotTextUnits) + 1;
constexpr int kTextBuffer = static_cast<int>(kAnsiTextBytes) + 1;

// Where to cut text so that it takes at most limit bytes without splitting a
// UTF-8 sequence (a continuation byte never starts a character). Only a UTF-8
// code page can exceed the limit: a slot holds at most 126 units, and a
// single- or double-byte code page needs at most 252 bytes for them.
int CutAtCharacter(const char *text, int length, int limit) {
  if (length <= limit) return length;
  int cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

// ansi's first 259 bytes in UTF-16; returns the number of units.
int ToUnits(const char *ansi, uint16_t *units) {
  char text[kTextBuffer];
  const size_t length = ansi != nullptr ? strnlen(ansi, kAnsiTextBytes) : 0;
  std::memcpy(text, ansi != nullptr ? ansi : "", length);
  text[length] = '\0';
  WCHAR wide[kTextBuffer];
  const int converted = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kTextBuffer);
  const int n = converted > 0 ? converted - 1 : 0;  // without the terminator
  for (int i = 0; i < n; ++i) units[i] = static_cast<uint16_t>(wide[i]);
  return n;
}

}  // namespace

size_t PlaceAnsiString(ConfigImage &img, ImageSizes &sizes, StringKind kind, const char *ansi) {
  uint16_t units[kTextBuffer];
  const int n = ToUnits(ansi, units);
  return PlaceStringText(img, sizes, kind, units, static_cast<size_t>(n));
}

size_t AnsiTextUnits(const char *ansi) {
  uint16_t units[kTextBuffer];
  return static_cast<size_t>(ToUnits(ansi, units));
}

std::string SlotAnsiText(const ConfigImage &img, int slot) {
  uint16_t units[kMaxSlotTextUnits];
  const size_t n = ReadSlotText(img, slot, units, kMaxSlotTextUnits);
  if (n == 0) return std::string();
  WCHAR wide[kMaxSlotTextUnits];
  for (size_t i = 0; i < n; ++i) wide[i] = units[i];
  char text[kSlotTextBytes];
  int length = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(n), text, kSlotTextBytes - 1,
                                   nullptr, nullptr);
  if (length < 0) length = 0;
  return std::string(text, static_cast<size_t>(CutAtCharacter(text, length, kTextBuffer - 1)));
}

void ShowImageStrings(ConfigImage &img, ImageSizes &sizes) {
  RecomputeSizes(img, sizes);
  for (int k = 0; k < kStringKindCount; ++k) {
    const StringKind kind = static_cast<StringKind>(k);
    const std::string text = SlotAnsiText(img, KindSlot(img, kind));
    PlaceAnsiString(img, sizes, kind, text.c_str());
    RecomputeSizes(img, sizes);
  }
}
