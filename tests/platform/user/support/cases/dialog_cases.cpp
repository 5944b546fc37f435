// Dialog boxes: WM_INITDIALOG and the first focus, Enter, Escape and the
// close box, message boxes and nested dialogs inside handlers, the end of
// the input, and handlers that end or destroy things mid-way.
#include <windows.h>

#include "support/cases.h"
#include "support/dialog_calls.h"
#include "support/test_dialogs.h"

namespace uitest {
namespace {

// The return value says whether the handler took the message and *result is the answer it gives,
// so this one returns true while answering FALSE.
bool InitReturnsFalse(HWND, UINT msg, WPARAM, LPARAM, INT_PTR *result) {
  // Messages it does not take return false with *result left unset, and the other handlers here
  // keep the same rule.
  if (msg != WM_INITDIALOG) return false;
  *result = FALSE;
  return true;
}

// Ends the dialog before it is shown. The answer is still TRUE, and the case using it expects the
// first tab stop to gain and lose the focus all the same.
bool EndsInInit(HWND d, UINT msg, WPARAM, LPARAM, INT_PTR *result) {
  if (msg != WM_INITDIALOG) return false;
  // 77 is no button id, so the case can tell this value from a result that came from OK or Cancel.
  EndDialog(d, 77);
  *result = TRUE;
  return true;
}

// Takes IDCANCEL without calling EndDialog, so neither Escape nor the end of the input can close
// the dialog and its case expects -1.
bool IgnoresCancel(HWND, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  // Looks at the id alone and not at the notification code.
  if (msg != WM_COMMAND || LOWORD(wp) != IDCANCEL) return false;
  *result = TRUE;
  return true;
}

// WM_COMMAND packs the control id into the low word of wParam and the notification code into the
// high word. EN_CHANGE (0x300) from edit 1002 (0x3EA) arrives as 0x030003EA. Both halves must
// match, so the EN_UPDATE that precedes it from the same edit is passed over.
bool IsCommand(UINT msg, WPARAM wp, int id, int code) {
  return msg == WM_COMMAND && LOWORD(wp) == id && HIWORD(wp) == code;
}

bool BoxOnApply(HWND d, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  if (!IsCommand(msg, wp, 1040, BN_CLICKED)) return false;
  // The line break and the quotes are there for the log: the case expects them escaped, on a
  // single line.
  MessageBoxA(d, "Saved\n\"all\"", "Title", MB_OK | MB_ICONWARNING);
  *result = TRUE;
  return true;
}

// Opens the box in the middle of a keystroke, so the edit loses the focus while its own
// notification is still being handled and gets it back once the box closes.
bool BoxOnChange(HWND d, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  if (!IsCommand(msg, wp, 1002, EN_CHANGE)) return false;
  MessageBoxA(d, "Changed", "Title", MB_OK);
  *result = TRUE;
  return true;
}

// Runs a second modal loop inside the owner's handler. Script lines after the click go to the
// nested dialog until it ends, which is why its case types into 1001 there and then finds the
// owner's own 1001 still empty.
bool NestedOnApply(HWND d, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  if (!IsCommand(msg, wp, 1040, BN_CLICKED)) return false;
  RunTemplateDialog(&kNestedDialog, d, RecordingDialogProc, 0);
  *result = TRUE;
  return true;
}

// At EN_UPDATE the edit already holds the new character, so for "abcd" the length is 2 when "b"
// comes in. The EN_CHANGE for "b" still follows, after the focus is lost, and "c" and "d" are
// never typed.
bool EndsAtSecondCharacter(HWND d, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  if (!IsCommand(msg, wp, 1001, EN_UPDATE)) return false;
  if (GetWindowTextLengthA(GetDlgItem(d, 1001)) == 2) EndDialog(d, 9);
  *result = TRUE;
  return true;
}

// The click has already moved the focus off edit 1001, so destroying it adds no focus note. A
// later script line that names 1001 must get an error.
bool DestroysEditOnApply(HWND d, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  if (!IsCommand(msg, wp, 1040, BN_CLICKED)) return false;
  DestroyWindow(GetDlgItem(d, 1001));
  *result = TRUE;
  return true;
}

// The edit goes away while it is still sending this notification, so whatever typed the character
// finds no window on return. With "xy" only "x" is notified.
bool DestroysItselfOnChange(HWND d, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  if (!IsCommand(msg, wp, 1002, EN_CHANGE)) return false;
  DestroyWindow(GetDlgItem(d, 1002));
  *result = TRUE;
  return true;
}

// Skips EndDialog on purpose: no result is ever set, and the case expects the loop to return 0.
bool DestroysDialogOnApply(HWND d, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  if (!IsCommand(msg, wp, 1040, BN_CLICKED)) return false;
  DestroyWindow(d);
  *result = TRUE;
  return true;
}

// What WM_INITDIALOG sees: the creation parameter, a hidden dialog whose
// controls exist, and the first tab stop as wParam. Ended there, the dialog
// is still hidden when it goes.
bool LooksAtInit(HWND d, UINT msg, WPARAM wp, LPARAM lp, INT_PTR *result) {
  // Only checks, then returns false so that WM_DESTROY counts as not taken.
  if (msg == WM_DESTROY) {
    EXPECT_FALSE(IsWindowVisible(d)) << "shown by WM_DESTROY";
    return false;
  }
  if (msg != WM_INITDIALOG) return false;
  // These checks are EXPECTs, which do not stop the function, so a failure still reaches EndDialog
  // below and the dialog ends.
  EXPECT_EQ(lp, kCaseParam);
  EXPECT_FALSE(IsWindowVisible(d));
  EXPECT_NE(GetDlgItem(d, 1001), nullptr);
  // For WM_INITDIALOG, wParam is the control that gets the focus if the answer is TRUE.
  EXPECT_EQ(reinterpret_cast<HWND>(wp), GetDlgItem(d, 1001));
  EndDialog(d, 5);
  *result = TRUE;
  return true;
}

// The button kind is a number in the low style bits and not a set of flags, so it has to be masked
// out and compared whole.
LONG ButtonType(HWND d, int id) {
  return GetWindowLongA(GetDlgItem(d, id), GWL_STYLE) & BS_TYPEMASK;
}

// The dialog manager keeps one default push button: of several in the
// template the last, and the earlier ones become plain push buttons.
void LastDefaultWins(HWND d) {
  // The answer holds the id in its low word and DC_HASDEFID in its high word. Comparing both also
  // fails for a dialog that reports no default button.
  EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELRESULT(1051, DC_HASDEFID));
  EXPECT_EQ(ButtonType(d, 1050), BS_PUSHBUTTON) << "the first default push button";
  EXPECT_EQ(ButtonType(d, 1051), BS_DEFPUSHBUTTON) << "the last default push button";
}

// These lists must stay above kCases, whose initializer uses them: objects in one file are
// initialized in the order they are defined.
const std::vector<Note> kStart = {Msg(WM_INITDIALOG), GotFocus(1001)};
// Holds only while edit 1001 has the focus. Cases that moved the focus to a button spell out their
// notes without LostFocus(1001).
const std::vector<Note> kEscapeEnds = {Clicked(IDCANCEL), LostFocus(1001), Destroyed()};
const std::vector<Note> kEndedInInit = {Msg(WM_INITDIALOG), GotFocus(1001), LostFocus(1001),
                                        Destroyed()};

// Each step gives a script line or a function run as the program, then the notes and control
// states expected after it. After the steps come the dialog's result, the log and the notes from
// its start. The number in "error 2" counts steps, including those without a script line: where
// the first step disables OK, "key enter" is step 2. Once the steps run out, a dialog that Cancel
// can close ends with IDCANCEL, otherwise it is abandoned with -1.
const DialogCase kCases[] = {
    {"TRUE from WM_INITDIALOG focuses the first tab stop; the close box cancels",
     &kControlsDialog,
     nullptr,
     {{"close", nullptr, {Msg(WM_CLOSE), Clicked(IDCANCEL), LostFocus(1001), Destroyed()}, {}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"FALSE from WM_INITDIALOG: the first tab stop gets the focus when the dialog is activated",
     &kControlsDialog,
     InitReturnsFalse,
     {{"key escape", nullptr, kEscapeEnds, {}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"EndDialog inside WM_INITDIALOG: never shown, its value returned; TRUE still focuses",
     &kControlsDialog,
     EndsInInit,
     {},
     77,
     {"end 500 77"},
     kEndedInInit},
    {"Enter sends the default push button",
     &kControlsDialog,
     nullptr,
     {{"key enter", nullptr, {Clicked(IDOK), LostFocus(1001), Destroyed()}, {}}},
     IDOK,
     {"end 500 1"},
     kStart},
    {"Enter on a focused push button sends that button",
     &kControlsDialog,
     nullptr,
     {{"focus 1040", nullptr, {LostFocus(1001)}, {}},
      {"key enter", nullptr, {Clicked(1040)}, {}},
      {"key escape", nullptr, {Clicked(IDCANCEL), Destroyed()}, {}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"Enter without a default push button sends IDOK; no close box means no close",
     &kPlainDialog,
     nullptr,
     {{"close", nullptr, {}, {}},
      {"key enter", nullptr, {Clicked(IDOK), LostFocus(1001), Destroyed()}, {}}},
     IDOK,
     {"error 1: the dialog has no close box", "end 501 1"},
     kStart},
    {"a disabled default button refuses Enter",
     &kControlsDialog,
     nullptr,
     {{nullptr,
       [](HWND d) { EnableWindow(GetDlgItem(d, IDOK), FALSE); },
       {},
       {{IDOK, nullptr, 0, -1}}},
      {"key enter", nullptr, {}, {}},
      {"key escape", nullptr, kEscapeEnds, {}}},
     IDCANCEL,
     {"error 2: the button for enter is disabled", "end 500 2"},
     kStart},
    {"a disabled Cancel button stops the close box; input runs out: abandoned",
     &kControlsDialog,
     nullptr,
     {{nullptr, [](HWND d) { EnableWindow(GetDlgItem(d, IDCANCEL), FALSE); }, {}, {}},
      {"close", nullptr, {Msg(WM_CLOSE)}, {}}},
     -1,
     {"abandoned 500", "end 500 -1"},
     kStart,
     {},
     {"wine", "Wine's WM_CLOSE posts IDCANCEL also when the Cancel button is disabled"}},
    {"a dialog that ignores Cancel is abandoned when the input runs out",
     &kControlsDialog,
     IgnoresCancel,
     {{"key escape", nullptr, {Clicked(IDCANCEL)}, {}}},
     -1,
     {"abandoned 500", "end 500 -1"},
     kStart},
    {"without a close box the end of the input abandons the dialog",
     &kPlainDialog,
     nullptr,
     {},
     -1,
     {"abandoned 501", "end 501 -1"},
     kStart},
    {"a message box takes the focus and disables its owner while it runs",
     &kControlsDialog,
     BoxOnApply,
     {{"click 1040", nullptr, {LostFocus(1001), Clicked(1040), Enabled(false), Enabled(true)}, {}},
      {"key escape", nullptr, {Clicked(IDCANCEL), Destroyed()}, {}}},
     IDCANCEL,
     {"box \"Title\" \"Saved\\n\\\"all\\\"\"", "end 500 2"},
     kStart},
    {"a message box from an edit's handler: owner disabled, EN_KILLFOCUS; enabled, EN_SETFOCUS",
     &kControlsDialog,
     BoxOnChange,
     {{"type 1002 x",
       nullptr,
       {LostFocus(1001), GotFocus(1002), Update(1002), Change(1002), Enabled(false),
        LostFocus(1002), Enabled(true), GotFocus(1002)},
       {{1002, "x", 1, 0}}},
      {"key escape", nullptr, {Clicked(IDCANCEL), LostFocus(1002), Destroyed()}, {}}},
     IDCANCEL,
     {"box \"Title\" \"Changed\"", "end 500 2"},
     kStart},
    {"a nested dialog takes the next lines, then the owner gets its focus back",
     &kControlsDialog,
     NestedOnApply,
     {{"click 1040",
       nullptr,
       {LostFocus(1001), Clicked(1040), Enabled(false), Msg(WM_INITDIALOG), GotFocus(1001)},
       {}},
      {"type 1001 z", nullptr, {Update(1001), Change(1001)}, {{1001, "z", 1, 0}}},
      {"key enter",
       nullptr,
       {Clicked(IDOK), Enabled(true), LostFocus(1001), Destroyed()},
       {{1001, "", 1, 0}}},
      {"key escape", nullptr, {Clicked(IDCANCEL), Destroyed()}, {}}},
     IDCANCEL,
     {"end 503 1", "end 500 2"},
     kStart},
    {"when the input runs out inside a nested dialog both close",
     &kControlsDialog,
     NestedOnApply,
     {{"click 1040",
       nullptr,
       {LostFocus(1001), Clicked(1040), Enabled(false), Msg(WM_INITDIALOG), GotFocus(1001)},
       {}}},
     IDCANCEL,
     {"end 503 2", "end 500 2"},
     kStart},
    {"EndDialog from EN_UPDATE takes the focus at once and stops the typing",
     &kControlsDialog,
     EndsAtSecondCharacter,
     {{"type 1001 abcd",
       nullptr,
       {Update(1001), Change(1001), Update(1001), LostFocus(1001), Change(1001), Destroyed()},
       {}}},
     9,
     {"end 500 9"},
     kStart},
    {"a control destroyed by a handler is gone for the next lines",
     &kControlsDialog,
     DestroysEditOnApply,
     {{"click 1040", nullptr, {LostFocus(1001), Clicked(1040)}, {}},
      {"type 1001 x", nullptr, {}, {}},
      {"key escape", nullptr, {Clicked(IDCANCEL), Destroyed()}, {}}},
     IDCANCEL,
     {"error 2: no control 1001", "end 500 2"},
     kStart},
    {"an edit destroyed in its own EN_CHANGE stops the typing; the first tab stop gets the focus",
     &kControlsDialog,
     DestroysItselfOnChange,
     {{"type 1002 xy",
       nullptr,
       {LostFocus(1001), GotFocus(1002), Update(1002), Change(1002), LostFocus(1002),
        GotFocus(1001)},
       {}},
      {"key escape", nullptr, kEscapeEnds, {}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"DestroyWindow of the dialog itself ends the loop with 0",
     &kControlsDialog,
     DestroysDialogOnApply,
     {{"click 1040", nullptr, {LostFocus(1001), Clicked(1040), Destroyed()}, {}}},
     0,
     {"end 500 0"},
     kStart},
    {"WM_INITDIALOG sees its parameter, a hidden dialog and the first tab stop",
     &kControlsDialog,
     LooksAtInit,
     {},
     5,
     {"end 500 5"},
     kEndedInInit},
    {"without a tab stop nothing has the focus",
     &kStaticsDialog,
     nullptr,
     {{"show all", nullptr, {}, {}}, {"focus 2001", nullptr, {}, {}}},
     IDCANCEL,
     {"ctl 2001 \"More\" enabled=1 checked=0", "error 2: control 2001 cannot take the focus",
      "end 502 2"},
     {Msg(WM_INITDIALOG)}},
    {"of two default push buttons the last answers Enter; the first becomes a plain one",
     &kTwoDefaultsDialog,
     nullptr,
     {{nullptr, LastDefaultWins, {}, {}},
      {"key enter", nullptr, {Clicked(1051)}, {}},
      {"key escape", nullptr, kEscapeEnds, {}}},
     IDCANCEL,
     {"end 504 2"},
     kStart},
};

}  // namespace

CaseTable DialogCases() {
  // The table points into kCases, which lives as long as the program, so the case pointers taken
  // from it stay valid. Test names begin with a case's index, so a case added in the middle
  // renames those after it.
  return CaseTable{kCases, sizeof(kCases) / sizeof(kCases[0])};
}

}  // namespace uitest
