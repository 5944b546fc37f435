/*
 * Carries text between the string edits and the image's slots and shows the resulting sizes.
 * PlaceString ends in ShowOemLength, whose edit notification leads on to SetOemLength;
 * g_imageSizes is the state they share.
 */
#include "string_edits.h"

#include "ansi_strings.h"
#include "edit_fields.h"
#include "programmer_ids.h"
#include "programmer_state.h"

namespace {

// The edits hold at most 259 bytes of text plus the terminator.
constexpr int kTextBytes = static_cast<int>(kAnsiTextBytes) + 1;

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
  return SlotAnsiText(image, slot) == text;
}
