// Drop-down list combo boxes in a dialog: the program fills and selects
// silently, only the user's choice sends CBN_SELCHANGE (after the dropped
// list's own notifications).
#include <windows.h>

#include "support/cases.h"
#include "support/test_dialogs.h"

namespace uitest {
namespace {

void Fill(HWND d) {
  for (const char *item : {"Beta", "alpha", "Gamma"}) {
    SendDlgItemMessageA(d, 1030, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendDlgItemMessageA(d, 1031, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  SendDlgItemMessageA(d, 1030, CB_SETCURSEL, 0, 0);
}

const std::vector<Note> kStart = {Msg(WM_INITDIALOG), GotFocus(1001)};

// A pick from the dropped list, after the focus has come: the list drops,
// the entry is taken, the list closes, and then the selection is reported.
std::vector<Note> Picked(std::vector<Note> before, int id) {
  for (int code : {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE})
    before.push_back(Cmd(id, code));
  return before;
}

const DialogCase kCases[] = {
    {"the program fills and selects silently; only the user's choice notifies",
     &kControlsDialog,
     nullptr,
     {{nullptr, Fill, {}, {{1030, "Beta", 1, 0}, {1031, "", 1, 0}}},
      {"choose 1030 alpha",
       nullptr,
       Picked({LostFocus(1001), Cmd(1030, CBN_SETFOCUS)}, 1030),
       {{1030, "alpha", 1, 0}}},
      {"choose 1030 alpha", nullptr, Picked({}, 1030), {{1030, "alpha", 1, 0}}},
      {"choose 1031 Gamma",
       nullptr,
       Picked({Cmd(1030, CBN_SELENDCANCEL), Cmd(1030, CBN_KILLFOCUS), Cmd(1031, CBN_SETFOCUS)},
              1031),
       {{1031, "Gamma", 1, 0}}},
      {nullptr,
       [](HWND d) { SendDlgItemMessageA(d, 1031, CB_SETCURSEL, 0, 0); },
       {},
       {{1031, "alpha", 1, 0}}},
      {"show 1030 1031", nullptr, {}, {}},
      {nullptr,
       [](HWND d) { SendDlgItemMessageA(d, 1030, CB_RESETCONTENT, 0, 0); },
       {},
       {{1030, "", 1, 0}}}},
     IDCANCEL,
     {"ctl 1030 \"alpha\" enabled=1 checked=0", "ctl 1031 \"alpha\" enabled=1 checked=0",
      "end 500 2"},
     kStart},
    {"a choice must name an entry exactly, of an enabled combo box",
     &kControlsDialog,
     nullptr,
     {{nullptr, Fill, {}, {}},
      {"choose 1030 ALPHA", nullptr, {}, {{1030, "Beta", 1, 0}}},
      {"choose 1030", nullptr, {}, {}},
      {"choose 1001 alpha", nullptr, {}, {}},
      {nullptr, [](HWND d) { EnableWindow(GetDlgItem(d, 1030), FALSE); }, {}, {}},
      {"choose 1030 alpha", nullptr, {}, {{1030, "Beta", 0, 0}}}},
     IDCANCEL,
     {"error 2: combo box 1030 has no entry \"ALPHA\"", "error 3: combo box 1030 has no entry \"\"",
      "error 4: control 1001 is not a combo box", "error 6: control 1030 is disabled", "end 500 2"},
     kStart},
};

}  // namespace

CaseTable ComboCases() {
  return CaseTable{kCases, sizeof(kCases) / sizeof(kCases[0])};
}

}  // namespace uitest
