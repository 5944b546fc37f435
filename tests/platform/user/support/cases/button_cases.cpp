// Buttons: what a user's click does to each kind (marks, radio groups), that
// BN_CLICKED follows, and that marks set by the program send nothing.
#include <windows.h>

#include "support/cases.h"
#include "support/test_dialogs.h"

namespace uitest {
namespace {

// Every case here opens with these notes: the focus lands on 1001, so the first click that moves
// it expects LostFocus(1001) and later ones do not. It has to stand above kCases, which copies it
// while both are initialized from top to bottom.
const std::vector<Note> kStart = {Msg(WM_INITDIALOG), GotFocus(1001)};

// Asks for the mark alone: 0 unchecked, 1 checked, 2 indeterminate. The nullptr and -1 name no
// expected text or enabled state, so Mark(1010, 0) fits a disabled button as well.
Expect Mark(int id, int checked) {
  return Expect{id, nullptr, -1, checked};
}

// A step holds either a script line or a function run on the dialog, then the notes and control
// states expected after it. Both kinds count for the number in an error line: in the last case the
// function disabling 1010 is step 1, so the refused click on it is error 2. In the radio case 1020
// to 1022 and 1023 to 1024 are separate groups: clicking 1021 leaves 1023 marked, and clicking
// 1024 clears it. The 2 in the end line is IDCANCEL.
const DialogCase kCases[] = {
    {"an automatic check box toggles its own mark, then BN_CLICKED",
     &kControlsDialog,
     nullptr,
     {{"click 1010", nullptr, {LostFocus(1001), Clicked(1010)}, {Mark(1010, 1)}},
      {"click 1010", nullptr, {Clicked(1010)}, {Mark(1010, 0)}},
      {"click 1011", nullptr, {Clicked(1011)}, {Mark(1011, 1), Mark(1010, 0)}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"a manual check box only reports the click",
     &kControlsDialog,
     nullptr,
     {{"click 1012", nullptr, {LostFocus(1001), Clicked(1012)}, {Mark(1012, 0)}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"an automatic 3-state box cycles unchecked, checked, indeterminate",
     &kControlsDialog,
     nullptr,
     {{"click 1013", nullptr, {LostFocus(1001), Clicked(1013)}, {Mark(1013, 1)}},
      {"click 1013", nullptr, {Clicked(1013)}, {Mark(1013, 2)}},
      {"click 1013", nullptr, {Clicked(1013)}, {Mark(1013, 0)}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"an automatic radio button marks itself and clears its group only",
     &kControlsDialog,
     nullptr,
     {{nullptr, [](HWND d) { CheckDlgButton(d, 1023, BST_CHECKED); }, {}, {Mark(1023, 1)}},
      {"click 1021",
       nullptr,
       {LostFocus(1001), Clicked(1021)},
       {Mark(1020, 0), Mark(1021, 1), Mark(1022, 0), Mark(1023, 1)}},
      {"click 1020", nullptr, {Clicked(1020)}, {Mark(1020, 1), Mark(1021, 0), Mark(1023, 1)}},
      {"click 1020", nullptr, {Clicked(1020)}, {Mark(1020, 1)}},
      {"click 1024",
       nullptr,
       {Clicked(1024)},
       {Mark(1023, 0), Mark(1024, 1), Mark(1020, 1), Mark(1021, 0)}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"marks set by the program send nothing",
     &kControlsDialog,
     nullptr,
     {{nullptr, [](HWND d) { CheckDlgButton(d, 1010, BST_CHECKED); }, {}, {Mark(1010, 1)}},
      {nullptr,
       [](HWND d) { SendDlgItemMessageA(d, 1011, BM_SETCHECK, BST_CHECKED, 0); },
       {},
       {Mark(1011, 1)}},
      {nullptr,
       [](HWND d) { CheckRadioButton(d, 1020, 1022, 1022); },
       {},
       {Mark(1020, 0), Mark(1021, 0), Mark(1022, 1)}},
      {nullptr,
       [](HWND d) { CheckRadioButton(d, 1020, 1022, 1021); },
       {},
       {Mark(1021, 1), Mark(1022, 0)}},
      {nullptr, [](HWND d) { CheckDlgButton(d, 1040, BST_CHECKED); }, {}, {Mark(1040, 0)}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"a push button reports BN_CLICKED; BM_CLICK acts as the user's click",
     &kControlsDialog,
     nullptr,
     {{"click 1040", nullptr, {LostFocus(1001), Clicked(1040)}, {}},
      {nullptr,
       [](HWND d) { SendDlgItemMessageA(d, 1010, BM_CLICK, 0, 0); },
       {Clicked(1010)},
       {Mark(1010, 1)}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"a disabled button takes no click; other controls are not buttons",
     &kControlsDialog,
     nullptr,
     {{nullptr,
       [](HWND d) { EnableWindow(GetDlgItem(d, 1010), FALSE); },
       {},
       {Expect{1010, nullptr, 0, 0}}},
      {"click 1010", nullptr, {}, {Mark(1010, 0)}},
      {"click 1002", nullptr, {}, {}},
      {"click 4711", nullptr, {}, {}},
      {"click x", nullptr, {}, {}}},
     IDCANCEL,
     {"error 2: control 1010 is disabled", "error 3: control 1002 is not a button",
      "error 4: no control 4711", "error 5: unknown control x", "end 500 2"},
     kStart},
};

}  // namespace

// Hands out the address of kCases, which lasts for the whole run, not a copy. The count follows
// from the array, so a new case needs no other change here.
CaseTable ButtonCases() {
  return CaseTable{kCases, sizeof(kCases) / sizeof(kCases[0])};
}

}  // namespace uitest
