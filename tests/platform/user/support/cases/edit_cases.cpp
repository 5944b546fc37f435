// Edit controls: the EN_UPDATE/EN_CHANGE pair for every change, by the
// program (always) or the user (per character, per paste), focus order,
// read-only and disabled edits, limits and re-entrant handlers.
#include <windows.h>

#include <cctype>
#include <string>

#include "support/cases.h"
#include "support/test_dialogs.h"

namespace uitest {
namespace {

// Setting 1002 sends its pair before SetDlgItemTextA returns, so for one character the order is
// EN_UPDATE 1001, EN_UPDATE 1002, EN_CHANGE 1002, EN_CHANGE 1001.
bool MirrorsIntoSecondEdit(HWND d, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  // Only 1001 is answered; the EN_UPDATE that 1002 sends in return comes back here and stops at
  // this test.
  if (msg != WM_COMMAND || LOWORD(wp) != 1001 || HIWORD(wp) != EN_UPDATE) return false;
  // Room for 63 bytes and the terminator; GetDlgItemTextA cuts longer text short.
  char text[64];
  GetDlgItemTextA(d, 1001, text, sizeof text);
  SetDlgItemTextA(d, 1002, text);
  *result = TRUE;
  return true;
}

// Typing ab: a becomes A, and setting the text puts the caret back at the start. b then goes in
// before it, giving bA, which becomes BA.
bool UppercasesOwnText(HWND d, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  if (msg != WM_COMMAND || LOWORD(wp) != 1001 || HIWORD(wp) != EN_UPDATE) return false;
  char text[64];
  GetDlgItemTextA(d, 1001, text, sizeof text);
  std::string upper = text;
  // toupper is undefined for negative values other than EOF, and char may be signed.
  for (char &c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  // Setting the text sends EN_UPDATE to this same handler. On that second pass the text is already
  // upper case, so nothing is set and the recursion ends one level down.
  if (upper != text) SetDlgItemTextA(d, 1001, upper.c_str());
  *result = TRUE;
  return true;
}

// Shared by all the cases below, none of which replaces the default handling of WM_INITDIALOG. It
// is copied into kCases, so it has to be defined before it.
const std::vector<Note> kStart = {Msg(WM_INITDIALOG), GotFocus(1001)};
// One change, whatever its length: a text set by the program or a paste sends a single pair, while
// typing sends one for each character that goes in.
const std::vector<Note> kPair1001 = {Update(1001), Change(1001)};

// No case here has a step that ends the dialog: the steps run out, the backend closes it, and the
// result is IDCANCEL. In the typing case h\xC3\xA9! is four bytes but three characters, hence
// three pairs. In the limit case EM_LIMITTEXT is 3: abcde gives three pairs and then EN_MAXTEXT
// for d and for e; the paste of wxyz replaces the text, sends one EN_MAXTEXT and keeps wxy in a
// single pair; the program's `longer` goes in whole, with six characters.
const DialogCase kCases[] = {
    {"the program's text: the pair, also when unchanged, NULL or disabled",
     &kControlsDialog,
     nullptr,
     {{nullptr, [](HWND d) { SetDlgItemTextA(d, 1001, "abc"); }, kPair1001, {{1001, "abc", 1, 0}}},
      {nullptr, [](HWND d) { SetDlgItemTextA(d, 1001, "abc"); }, kPair1001, {{1001, "abc", 1, 0}}},
      {nullptr,
       [](HWND d) { SetWindowTextA(GetDlgItem(d, 1001), nullptr); },
       kPair1001,
       {{1001, "", 1, 0}}},
      {nullptr,
       [](HWND d) { SetDlgItemTextA(d, 1004, "still off"); },
       {Update(1004), Change(1004)},
       {{1004, "still off", 0, 0}}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"typing: select all, then one pair per character (UTF-8 characters whole)",
     &kControlsDialog,
     nullptr,
     {{nullptr, [](HWND d) { SetDlgItemTextA(d, 1001, "old"); }, kPair1001, {}},
      {"type 1001 h\xC3\xA9!",
       nullptr,
       {Update(1001), Change(1001), Update(1001), Change(1001), Update(1001), Change(1001)},
       {{1001, "h\xC3\xA9!", 1, 0}}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"typing nothing deletes in one change; on an empty edit it changes nothing",
     &kControlsDialog,
     nullptr,
     {{nullptr, [](HWND d) { SetDlgItemTextA(d, 1001, "abc"); }, kPair1001, {}},
      {"type 1001", nullptr, kPair1001, {{1001, "", 1, 0}}},
      {"type 1001", nullptr, {}, {{1001, "", 1, 0}}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"paste is one change; a single-line edit keeps the first line",
     &kControlsDialog,
     nullptr,
     {{"paste 1001 hello world", nullptr, kPair1001, {{1001, "hello world", 1, 0}}},
      {"paste 1001 \"one\\ntwo\"", nullptr, kPair1001, {{1001, "one", 1, 0}}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"control characters are not typed",
     &kControlsDialog,
     nullptr,
     {{"type 1001 \"a\\tb\\x01\"",
       nullptr,
       {Update(1001), Change(1001), Update(1001), Change(1001)},
       {{1001, "ab", 1, 0}}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"the focus moves first: EN_KILLFOCUS of the old before EN_SETFOCUS of the new",
     &kControlsDialog,
     nullptr,
     {{"type 1002 a",
       nullptr,
       {LostFocus(1001), GotFocus(1002), Update(1002), Change(1002)},
       {{1002, "a", 1, 0}}},
      {"focus 1030", nullptr, {LostFocus(1002), Cmd(1030, CBN_SETFOCUS)}, {}},
      {"focus 1010", nullptr, {Cmd(1030, CBN_SELENDCANCEL), Cmd(1030, CBN_KILLFOCUS)}, {}},
      {"focus 1001", nullptr, {GotFocus(1001)}, {}},
      {"focus 1001", nullptr, {}, {}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"a read-only edit takes the click's focus, then refuses the text; the program's goes in",
     &kControlsDialog,
     nullptr,
     {{"type 1003 x", nullptr, {LostFocus(1001), GotFocus(1003)}, {{1003, "fixed", 1, 0}}},
      {"paste 1003 x", nullptr, {}, {{1003, "fixed", 1, 0}}},
      {nullptr,
       [](HWND d) { SetDlgItemTextA(d, 1003, "new"); },
       {Update(1003), Change(1003)},
       {{1003, "new", 1, 0}}}},
     IDCANCEL,
     {"error 1: edit 1003 is read-only", "error 2: edit 1003 is read-only", "end 500 2"},
     kStart},
    {"a disabled edit takes no input and no focus",
     &kControlsDialog,
     nullptr,
     {{"type 1004 x", nullptr, {}, {{1004, "off", 0, 0}}},
      {"focus 1004", nullptr, {}, {}},
      {nullptr,
       [](HWND d) { EnableWindow(GetDlgItem(d, 1001), FALSE); },
       {LostFocus(1001)},
       {{1001, "", 0, 0}}}},
     IDCANCEL,
     {"error 1: control 1004 is disabled", "error 2: control 1004 is disabled", "end 500 2"},
     kStart},
    {"the user's limit: EN_MAXTEXT for what does not fit, none for the program",
     &kControlsDialog,
     nullptr,
     {{nullptr, [](HWND d) { SendDlgItemMessageA(d, 1001, EM_LIMITTEXT, 3, 0); }, {}, {}},
      {"type 1001 abcde",
       nullptr,
       {Update(1001), Change(1001), Update(1001), Change(1001), Update(1001), Change(1001),
        Cmd(1001, EN_MAXTEXT), Cmd(1001, EN_MAXTEXT)},
       {{1001, "abc", 1, 0}}},
      {"paste 1001 wxyz",
       nullptr,
       {Cmd(1001, EN_MAXTEXT), Update(1001), Change(1001)},
       {{1001, "wxy", 1, 0}}},
      {nullptr,
       [](HWND d) { SetDlgItemTextA(d, 1001, "longer"); },
       kPair1001,
       {{1001, "longer", 1, 0}}}},
     IDCANCEL,
     {"end 500 2"},
     kStart,
     {},
     {"wine", "Wine also sends EN_UPDATE and EN_CHANGE for a character the limit refused"}},
    {"an EN_UPDATE handler that sets another edit's text nests its pair",
     &kControlsDialog,
     MirrorsIntoSecondEdit,
     {{"type 1001 ab",
       nullptr,
       {Update(1001), Update(1002), Change(1002), Change(1001), Update(1001), Update(1002),
        Change(1002), Change(1001)},
       {{1001, "ab", 1, 0}, {1002, "ab", 1, 0}}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
    {"an EN_UPDATE handler that rewrites its own edit: the caret goes to the start",
     &kControlsDialog,
     UppercasesOwnText,
     {{"type 1001 ab",
       nullptr,
       {Update(1001), Update(1001), Change(1001), Change(1001), Update(1001), Update(1001),
        Change(1001), Change(1001)},
       {{1001, "BA", 1, 0}}}},
     IDCANCEL,
     {"end 500 2"},
     kStart},
};

}  // namespace

// kCases holds vectors that are built at program start; a call from another file's static
// initialiser may come too early for them.
CaseTable EditCases() {
  return CaseTable{kCases, sizeof(kCases) / sizeof(kCases[0])};
}

}  // namespace uitest
