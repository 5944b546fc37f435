#include "string_edits.h"

#include "edit_fields.h"
#include "programmer_ids.h"
#include "programmer_state.h"

namespace {

// The edits hold at most 259 bytes of text plus the terminator.
constexpr int kTextBytes = 260;
// A UTF-16 unit never takes more than 3 bytes in UTF-8 (a pair takes 4).
constexpr int kSlotTextBytes = 3 * static_cast<int>(kMaxSlotTextUnits) + 1;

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

}  // namespace

void PlaceString(HWND dialog, HWND edit, ConfigImage &image, StringKind kind) {
  char text[kTextBytes];
  text[0] = '\0';
  GetWindowTextA(edit, text, kTextBytes);
  WCHAR wide[kTextBytes];
  const int converted = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kTextBytes);
  const int n = converted > 0 ? converted - 1 : 0;  // without the terminator
  uint16_t units[kTextBytes];
  for (int i = 0; i < n; ++i) units[i] = static_cast<uint16_t>(wide[i]);
  PlaceStringText(image, g_imageSizes, kind, units, static_cast<size_t>(n));
  ShowOemLength(dialog, image);
}

void SetOemLength(HWND dialog, ConfigImage &image, int32_t total, int32_t oemLength) {
  SetOemLengthValues(image, g_imageSizes, total, oemLength);
  ShowHex(dialog, IDC_USED, static_cast<uint32_t>(g_imageSizes.used));
  ShowHex(dialog, IDC_AVAIL, static_cast<uint32_t>(g_imageSizes.available));
}

void ShowOemLength(HWND dialog, const ConfigImage &image) {
  ShowHex(dialog, IDC_OEM_RSVD, image.oemDataLength);
}

std::string SlotShownText(const ConfigImage &image, int slot) {
  uint16_t units[kMaxSlotTextUnits];
  const size_t n = ReadSlotText(image, slot, units, kMaxSlotTextUnits);
  WCHAR wide[kMaxSlotTextUnits];
  for (size_t i = 0; i < n; ++i) wide[i] = units[i];
  char text[kSlotTextBytes];
  int length = 0;
  if (n > 0) {
    length = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(n), text, kSlotTextBytes - 1,
                                 nullptr, nullptr);
  }
  text[CutAtCharacter(text, length, kTextBytes - 1)] = '\0';
  return text;
}

void ShowStringSlot(HWND edit, const ConfigImage &image, int slot) {
  SetWindowTextA(edit, SlotShownText(image, slot).c_str());
}

bool EditShowsSlot(HWND edit, const ConfigImage &image, int slot) {
  char text[kTextBytes];
  text[0] = '\0';
  GetWindowTextA(edit, text, kTextBytes);
  return SlotShownText(image, slot) == text;
}
