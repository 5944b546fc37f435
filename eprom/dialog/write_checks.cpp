#include "write_checks.h"

#include <string>

#include "edit_fields.h"
#include "hex_text.h"
#include "programmer_ids.h"
#include "programmer_tables.h"
#include "string_edits.h"
#include "warnings.h"

namespace {

constexpr int kTextChars = 80;  // what the edit handlers read

const char *const kStringLabels[kStringKindCount] = {"Vendor String", "Product String",
                                                     "Serial Number"};

bool EditHoldsNumber(HWND dialog, int id, const char *label) {
  char text[kTextChars];
  text[0] = '\0';
  GetDlgItemTextA(dialog, id, text, kTextChars);
  if (IsHexNumber(text)) return true;
  ShowWarning(dialog, (std::string(label) + ": not a hexadecimal number").c_str());
  return false;
}

bool ListHoldsNumbers(HWND dialog, const BoundEditList &list) {
  for (size_t i = 0; i < list.count; ++i) {
    if (!EditHoldsNumber(dialog, list.edits[i].id, list.edits[i].label)) return false;
  }
  return true;
}

bool StringsShown(HWND dialog, const ConfigImage &image) {
  for (int k = 0; k < kStringKindCount; ++k) {
    const StringEdit &edit = kStringEdits[k];
    if (EditShowsSlot(GetDlgItem(dialog, edit.id), image, KindSlot(image, edit.kind))) continue;
    ShowWarning(dialog, (std::string(kStringLabels[edit.kind]) +
                         ": the text does not fit in the EPROM")
                            .c_str());
    return false;
  }
  return true;
}

}  // namespace

bool DialogShowsImage(HWND dialog, const ConfigImage &image) {
  return ListHoldsNumbers(dialog, kIdentityEdits) && StringsShown(dialog, image) &&
         ListHoldsNumbers(dialog, kOemI2cEdits) && ListHoldsNumbers(dialog, kOemTypeEdits) &&
         EditHoldsNumber(dialog, IDC_OEM_RSVD, "OEM Rsvd") &&
         ListHoldsNumbers(dialog, kPictureEdits) && ListHoldsNumbers(dialog, kGainEdits);
}
