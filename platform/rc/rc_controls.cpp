/*
 * Gives the dialog parser one table row per control statement, so a statement that fits an
 * existing form needs only a new row. The row's form selects the argument layout, and its two
 * style columns are the starting bits without and with a style argument. A separate lookup turns a
 * numeric window class into its name for CONTROL.
 */
#include "rc_controls.h"

#include <string.h>

#include "rc_constants.h"

using namespace rcw;

const RcControlKind kRcControlKinds[] = {
    {"LTEXT", RcControlForm::Text, "STATIC", kSsLeft | kWsGroup, kSsLeft},
    {"RTEXT", RcControlForm::Text, "STATIC", kSsRight | kWsGroup, kSsRight},
    {"CTEXT", RcControlForm::Text, "STATIC", kSsCenter | kWsGroup, kSsCenter},
    {"PUSHBUTTON", RcControlForm::Text, "BUTTON", kBsPushButton | kWsTabStop,
     kBsPushButton | kWsTabStop},
    {"DEFPUSHBUTTON", RcControlForm::Text, "BUTTON", kBsDefPushButton | kWsTabStop,
     kBsDefPushButton | kWsTabStop},
    {"GROUPBOX", RcControlForm::Text, "BUTTON", kBsGroupBox, kBsGroupBox},
    {"CHECKBOX", RcControlForm::Text, "BUTTON", kBsCheckBox | kWsTabStop, kBsCheckBox | kWsTabStop},
    {"AUTOCHECKBOX", RcControlForm::Text, "BUTTON", kBsAutoCheckBox | kWsTabStop,
     kBsAutoCheckBox | kWsTabStop},
    {"STATE3", RcControlForm::Text, "BUTTON", kBs3State | kWsTabStop, kBs3State},
    {"AUTO3STATE", RcControlForm::Text, "BUTTON", kBsAuto3State | kWsTabStop, kBsAuto3State},
    {"RADIOBUTTON", RcControlForm::Text, "BUTTON", kBsRadioButton | kWsTabStop, kBsRadioButton},
    {"AUTORADIOBUTTON", RcControlForm::Text, "BUTTON", kBsAutoRadioButton | kWsTabStop,
     kBsAutoRadioButton},
    {"EDITTEXT", RcControlForm::NoText, "EDIT", kEsLeft | kWsBorder | kWsTabStop,
     kEsLeft | kWsBorder | kWsTabStop},
    {"COMBOBOX", RcControlForm::NoText, "COMBOBOX", kCbsSimple | kWsTabStop, 0},
    {"LISTBOX", RcControlForm::NoText, "LISTBOX", kLbsNotify | kWsBorder, kLbsNotify | kWsBorder},
    {"SCROLLBAR", RcControlForm::NoText, "SCROLLBAR", kSbsHorz, kSbsHorz},
    {"ICON", RcControlForm::Icon, "STATIC", kSsIcon, kSsIcon},
    {"CONTROL", RcControlForm::Generic, nullptr, 0, 0},
};

// Taken from the array itself, so a new row is counted without further edits.
const size_t kRcControlKindCount = sizeof(kRcControlKinds) / sizeof(kRcControlKinds[0]);

// The match is exact, case included. The result points into the static table and stays valid for
// the whole run.
const RcControlKind *FindRcControlKind(const char *keyword) {
  for (size_t i = 0; i < kRcControlKindCount; ++i) {
    if (strcmp(kRcControlKinds[i].keyword, keyword) == 0) return &kRcControlKinds[i];
  }
  return nullptr;
}

const char *RcClassForNumber(uint32_t n) {
  static const char *const kClasses[] = {"BUTTON",  "EDIT",      "STATIC",
                                         "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  static_assert(sizeof(kClasses) / sizeof(kClasses[0]) == 0x86 - 0x80, "0x80 to 0x85");
  // The range test must come first, since n is unsigned and a smaller number would wrap to a huge
  // index. 0x82 gives index 2, "STATIC".
  return n >= 0x80 && n <= 0x85 ? kClasses[n - 0x80] : nullptr;
}
