#include "write_checks.h"

#include <string>

#include "dialog_refresh.h"
#include "edit_fields.h"
#include "hex_text.h"
#include "programmer_ids.h"
#include "programmer_tables.h"
#include "templates.h"
#include "string_edits.h"
#include "warnings.h"

namespace {

constexpr int kTextChars = 80;  // what the edit handlers read: 79 and the terminator

const char *const kStringLabels[kStringKindCount] = {"Vendor String", "Product String",
                                                     "Serial Number"};

bool Lists(const IdList &list, int id) {
  for (size_t i = 0; i < list.count; ++i) {
    if (list.ids[i] == id) return true;
  }
  return false;
}

std::string BoxCaption(HWND dialog, unsigned section) {
  char caption[64];  // the box's own caption: "Sensor", "Oem 0, 1, 2, 3"
  caption[0] = '\0';
  GetDlgItemTextA(dialog, kSectionBoxes[section].boxId, caption, sizeof caption);
  return caption;
}

// The section whose bit section's box needs before it can be switched on,
// when that one is off; kBoardSectionCount otherwise.
unsigned NeededOff(HWND dialog, unsigned section) {
  for (unsigned other = 0; other < kBoardSectionCount; ++other) {
    if (SectionBit(other) == kSectionBoxes[section].needs &&
        IsDlgButtonChecked(dialog, kSectionBoxes[other].boxId) != BST_CHECKED) {
      return other;
    }
  }
  return kBoardSectionCount;
}

// The boxes to switch on, in order, to enable section's controls: the ones
// it needs that are off (a click on a box whose need is off does nothing),
// then its own: "Sensor on", or "TV Tuner on, then Oem 0, 1, 2, 3 on".
std::string SwitchOn(HWND dialog, unsigned section) {
  std::string steps = BoxCaption(dialog, section) + " on";
  unsigned s = NeededOff(dialog, section);
  for (unsigned n = 0; s < kBoardSectionCount && n < kBoardSectionCount; ++n) {
    steps = BoxCaption(dialog, s) + " on, then " + steps;
    s = NeededOff(dialog, s);
  }
  return steps;
}

// A refused field may be disabled (a typo in Gamma, then Sensor switched
// off): its value still goes to the part, so the write still waits for it,
// and the warning says how to reach it.
std::string HowToReach(HWND dialog, int id) {
  if (IsWindowEnabled(GetDlgItem(dialog, id))) return std::string();
  for (unsigned section = 0; section < kBoardSectionCount; ++section) {
    if (!Lists(kSectionControls[section], id)) continue;
    return " (switch " + SwitchOn(dialog, section) + " to correct it)";
  }
  if (Lists(kSharedDefaultControls, id)) {
    return " (switch on one of Sensor and Video Decoder, not both, to correct it)";
  }
  if (id == IDC_OEM_RSVD) return " (empty the three strings to correct it)";
  return std::string();
}

// A number longer than the handlers read was stored from its first 79
// characters only, so it is refused as a whole rather than judged on them.
bool EditHoldsNumber(HWND dialog, int id, const char *label) {
  const char *why = nullptr;
  if (GetWindowTextLengthA(GetDlgItem(dialog, id)) >= kTextChars) {
    why = ": longer than 79 characters";
  } else {
    char text[kTextChars];
    text[0] = '\0';
    GetDlgItemTextA(dialog, id, text, kTextChars);
    if (!IsHexNumber(text)) why = ": not a hexadecimal number";
  }
  if (why == nullptr) return true;
  ShowWarning(dialog, (std::string(label) + why + HowToReach(dialog, id)).c_str());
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
