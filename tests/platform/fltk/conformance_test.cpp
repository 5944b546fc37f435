// The UI conformance tables (tests/platform/user/support) run through real
// FLTK widgets and FLTK's event dispatch: the same messages must reach the
// dialog procedure as with the headless backend, the controls must end in
// the same state, and every widget must show its control's state. Below
// them, the cases only a screen has (the Tab key).
#include <gtest/gtest.h>

#include <windows.h>

#include <FL/Fl.H>

#include "conformance/fake_events.h"
#include "conformance/screen_driver.h"
#include "native.h"
#include "support/cases.h"
#include "support/test_dialogs.h"

namespace fltktest {
namespace {

using uitest::CaseTestName;
using uitest::DialogCase;

class OnScreen : public ::testing::TestWithParam<const DialogCase *> {};

TEST_P(OnScreen, Case) {
  ScreenDriver driver;
  uitest::RunDialogCase(*GetParam(), driver);
}

INSTANTIATE_TEST_SUITE_P(Buttons, OnScreen, ::testing::ValuesIn(CasesOf(uitest::ButtonCases())),
                         CaseTestName);
INSTANTIATE_TEST_SUITE_P(Edits, OnScreen, ::testing::ValuesIn(CasesOf(uitest::EditCases())),
                         CaseTestName);
INSTANTIATE_TEST_SUITE_P(Combos, OnScreen, ::testing::ValuesIn(CasesOf(uitest::ComboCases())),
                         CaseTestName);
INSTANTIATE_TEST_SUITE_P(Dialogs, OnScreen, ::testing::ValuesIn(CasesOf(uitest::DialogCases())),
                         CaseTestName);

// ---- Screen only: the script has no Tab, so these steps press it ----

void PressKey(HWND dialog, int key, int state) {
  qvfltk::Native *n = qvfltk::FindNative(dialog);
  if (n && n->window) Key(n->window, key, "", state);
}
void Tab(HWND dialog) {
  PressKey(dialog, FL_Tab, 0);
}
void ShiftTab(HWND dialog) {
  PressKey(dialog, FL_Tab, FL_SHIFT);
}

using uitest::Clicked;
using uitest::Cmd;
using uitest::GotFocus;
using uitest::LostFocus;
using uitest::Msg;
using uitest::Note;

const std::vector<Note> kStart = {Msg(WM_INITDIALOG), GotFocus(1001)};
const uitest::Only kTabOnly = {"fltk", "Tab is a key of the screen; scripts have no Tab"};

const DialogCase kTabCases[] = {
    {"Tab visits the enabled tab stops in template order and wraps around",
     &uitest::kControlsDialog,
     nullptr,
     {{nullptr, Tab, {LostFocus(1001), GotFocus(1002)}, {}},
      // 1004 is disabled; 1011 and 1021, 1022, 1024 are no tab stops.
      {nullptr, Tab, {LostFocus(1002), GotFocus(1003)}, {}},
      {nullptr, Tab, {LostFocus(1003)}, {}},
      {nullptr, ShiftTab, {GotFocus(1003)}, {}},
      {nullptr,
       [](HWND d) {
         for (int i = 0; i < 12; ++i) Tab(d);
       },
       {LostFocus(1003), Cmd(1030, CBN_SETFOCUS), Cmd(1030, CBN_SELENDCANCEL),
        Cmd(1030, CBN_KILLFOCUS), Cmd(1031, CBN_SETFOCUS), Cmd(1031, CBN_SELENDCANCEL),
        Cmd(1031, CBN_KILLFOCUS), GotFocus(1001)},
       {}}},
     IDCANCEL,
     {"end 500 2"},
     kStart,
     kTabOnly},
    {"Enter on a push button reached by Shift+Tab sends that button",
     &uitest::kPlainDialog,
     nullptr,
     {{nullptr, ShiftTab, {LostFocus(1001)}, {}},
      {"key enter", nullptr, {Clicked(IDCANCEL), uitest::Destroyed()}, {}}},
     IDCANCEL,
     {"end 501 2"},
     kStart,
     kTabOnly},
};

INSTANTIATE_TEST_SUITE_P(TabKey, OnScreen,
                         ::testing::ValuesIn(CasesOf(uitest::CaseTable{
                             kTabCases, sizeof(kTabCases) / sizeof(kTabCases[0])})),
                         CaseTestName);

}  // namespace
}  // namespace fltktest
