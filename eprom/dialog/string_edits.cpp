#include "string_edits.h"

#include "ansi_strings.h"
#include "edit_fields.h"
#include "programmer_ids.h"
#include "programmer_state.h"

namespace {

// The edits hold at most 259 bytes of text plus the terminator.
constexpr int kTextBytes = static_cast<int>(kAnsiTextBytes) + 1;

#ifdef _WIN32
// Whether the edit's own UTF-16 text is the slot's. An edit in an ANSI dialog
// may still keep characters the code page lacks (Wine's does): its ANSI text,
// and so the slot, then has the default character for them, which the user
// does not see.
bool WideTextIsSlot(HWND edit, const ConfigImage &image, int slot) {
  constexpr int kRoom = static_cast<int>(kMaxSlotTextUnits) + 2;  // one more than any slot holds
  WCHAR wide[kRoom];
  wide[0] = L'\0';
  const int n = GetWindowTextW(edit, wide, kRoom);
  uint16_t units[kMaxSlotTextUnits];
  const size_t m = ReadSlotText(image, slot, units, kMaxSlotTextUnits);
  if (n < 0 || static_cast<size_t>(n) != m) return false;
  for (size_t i = 0; i < m; ++i) {
    if (static_cast<uint16_t>(wide[i]) != units[i]) return false;
  }
  return true;
}
#endif

}  // namespace

// The buffer starts out as an empty string, so a failed read does not place stray stack bytes.
void PlaceString(HWND dialog, HWND edit, ConfigImage &image, StringKind kind) {
  char text[kTextBytes];
  text[0] = '\0';
  GetWindowTextA(edit, text, kTextBytes);
  PlaceAnsiString(image, g_imageSizes, kind, text);
  ShowOemLength(dialog, image);
}

// The values are stored first because both fields shown afterwards are read back from
// g_imageSizes.
void SetOemLength(HWND dialog, ConfigImage &image, int32_t total, int32_t oemLength) {
  SetOemLengthValues(image, g_imageSizes, total, oemLength);
  ShowHex(dialog, IDC_USED, static_cast<uint32_t>(g_imageSizes.used));
  ShowHex(dialog, IDC_AVAIL, static_cast<uint32_t>(g_imageSizes.available));
}

void ShowOemLength(HWND dialog, const ConfigImage &image) {
  ShowHex(dialog, IDC_OEM_RSVD, image.oemDataLength);
}

void ShowStringSlot(HWND edit, const ConfigImage &image, int slot) {
  SetWindowTextA(edit, SlotAnsiText(image, slot).c_str());
}

bool EditShowsSlot(HWND edit, const ConfigImage &image, int slot) {
  char text[kTextBytes];
  text[0] = '\0';
  GetWindowTextA(edit, text, kTextBytes);
  if (SlotAnsiText(image, slot) != text) return false;
#ifdef _WIN32
  return WideTextIsSlot(edit, image, slot);
#else
  return true;  // the stand-in's edits keep their text in the code page: that was all of it
#endif
}
