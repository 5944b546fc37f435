/*
 * Lays out five small dialogs as constant tables, so a dialog can be run from data without a
 * compiled resource. Shared style masks feed the control arrays, and each dialog record at the end
 * pairs one array with its length, a caption, a font and a frame style. The records refer to the
 * arrays, which have static storage and so stay valid while a modal run reads them. Array order
 * matters, since Windows dialogs take tab order and radio groups from it.
 */
#include "support/test_dialogs.h"

#include <windows.h>

namespace uitest {
namespace {

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
// Carries no button type, so the combo boxes can share it; each entry adds its own BS_ or CBS_
// bits.
constexpr uint32_t kButton = kChild | WS_TABSTOP;
// Leaves out WS_SYSMENU, so a dialog has a close box only where its record adds that bit.
constexpr uint32_t kDialogStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;

// A radio group runs from one WS_GROUP control to the next: 1020 starts A to C, 1023 starts X and
// Y, and the group box ends that second group. Without the bit on 1023, checking X would clear A.
// Only the first button of each group has WS_TABSTOP.
const QvControlTemplate kControls[] = {
    {"STATIC", "Name:", -1, kChild | WS_GROUP | SS_LEFT, 0, 7, 9, 30, 8},
    {"EDIT", "", 1001, kEdit, 0, 40, 7, 60, 14},
    {"EDIT", "", 1002, kEdit, 0, 40, 24, 60, 14},
    {"EDIT", "fixed", 1003, kEdit | ES_READONLY, 0, 40, 41, 60, 14},
    {"EDIT", "off", 1004, kEdit | WS_DISABLED, 0, 40, 58, 60, 14},
    {"BUTTON", "Check", 1010, kButton | BS_AUTOCHECKBOX, 0, 110, 7, 60, 10},
    {"BUTTON", "Push-like", 1011, kButton | BS_AUTOCHECKBOX | BS_PUSHLIKE, 0, 110, 20, 60, 14},
    {"BUTTON", "Manual", 1012, kButton | BS_CHECKBOX, 0, 110, 37, 60, 10},
    {"BUTTON", "Three", 1013, kButton | BS_AUTO3STATE, 0, 110, 50, 60, 10},
    {"BUTTON", "A", 1020, kButton | WS_GROUP | BS_AUTORADIOBUTTON, 0, 180, 7, 40, 10},
    {"BUTTON", "B", 1021, kChild | BS_AUTORADIOBUTTON, 0, 180, 20, 40, 10},
    {"BUTTON", "C", 1022, kChild | BS_AUTORADIOBUTTON, 0, 180, 33, 40, 10},
    {"BUTTON", "X", 1023, kButton | WS_GROUP | BS_AUTORADIOBUTTON | BS_PUSHLIKE, 0, 180, 50, 40,
     14},
    {"BUTTON", "Y", 1024, kChild | BS_AUTORADIOBUTTON | BS_PUSHLIKE, 0, 180, 67, 40, 14},
    {"BUTTON", "Box", -1, kChild | WS_GROUP | BS_GROUPBOX, 0, 175, 0, 50, 85},
    {"COMBOBOX", "", 1030, kButton | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 7, 90, 80, 60},
    {"COMBOBOX", "", 1031, kButton | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 0, 95, 90, 80, 60},
    {"BUTTON", "Apply", 1040, kButton | BS_PUSHBUTTON, 0, 7, 120, 50, 14},
    {"BUTTON", "OK", IDOK, kButton | BS_DEFPUSHBUTTON, 0, 65, 120, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton | BS_PUSHBUTTON, 0, 123, 120, 50, 14},
};

const QvControlTemplate kPlain[] = {
    {"EDIT", "", 1001, kEdit, 0, 7, 7, 60, 14},
    {"BUTTON", "OK", IDOK, kButton | BS_PUSHBUTTON, 0, 7, 30, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton | BS_PUSHBUTTON, 0, 65, 30, 50, 14},
};

const QvControlTemplate kStatics[] = {
    {"STATIC", "Just text", -1, kChild | SS_LEFT, 0, 7, 7, 60, 8},
    {"STATIC", "More", 2001, kChild | SS_LEFT, 0, 7, 20, 60, 8},
};

const QvControlTemplate kNested[] = {
    {"EDIT", "", 1001, kEdit, 0, 7, 7, 60, 14},
    {"BUTTON", "OK", IDOK, kButton | BS_DEFPUSHBUTTON, 0, 7, 30, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton | BS_PUSHBUTTON, 0, 65, 30, 50, 14},
};

// Neither default button uses IDOK, so Cancel is the one button here that the default dialog
// procedure ends the dialog on.
const QvControlTemplate kTwoDefaults[] = {
    {"EDIT", "", 1001, kEdit, 0, 7, 7, 60, 14},
    {"BUTTON", "Read", 1050, kButton | BS_DEFPUSHBUTTON, 0, 7, 30, 50, 14},
    {"BUTTON", "Write", 1051, kButton | BS_DEFPUSHBUTTON, 0, 65, 30, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton | BS_PUSHBUTTON, 0, 123, 30, 50, 14},
};

// Takes the array by reference so that N is deduced; a plain pointer would not compile. Adding a
// control therefore needs no count changed by hand.
template <size_t N>
constexpr size_t Count(const QvControlTemplate (&)[N]) {
  return N;
}

}  // namespace

// Namespace-scope constants are local to their file by default; the extern declarations in the
// included header make these records visible to the tests.
const QvDialogTemplate kControlsDialog = {
    500, "Controls", "MS Sans Serif", 8, kDialogStyle | WS_SYSMENU, 0, 0, 0, 240,
    140, kControls,  Count(kControls)};
const QvDialogTemplate kPlainDialog = {
    501, "Plain", "MS Sans Serif", 8, kDialogStyle | WS_VISIBLE, 0, 0, 0, 130,
    50,  kPlain,  Count(kPlain)};
const QvDialogTemplate kStaticsDialog = {
    502, "Statics", "MS Sans Serif", 8, kDialogStyle | WS_SYSMENU, 0, 0, 0, 80,
    40,  kStatics,  Count(kStatics)};
const QvDialogTemplate kNestedDialog = {
    503, "Nested", "MS Sans Serif", 8, kDialogStyle | WS_SYSMENU, 0, 0, 0, 130,
    50,  kNested,  Count(kNested)};
const QvDialogTemplate kTwoDefaultsDialog = {
    504, "Two defaults", "MS Sans Serif",    8, kDialogStyle | WS_SYSMENU, 0, 0, 0, 180,
    50,  kTwoDefaults,   Count(kTwoDefaults)};

}  // namespace uitest
