// The UI conformance cases, a representative set, run through real FLTK
// widgets: the same messages must reach the dialog procedure as with the
// headless backend, and every widget must show its control's state. The
// cases follow tests/platform/user (same dialogs, same expectations) except
// where a mouse user acts differently from the script driver: a click into
// a read-only edit focuses it before the typing is refused.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <string>

#include "conformance/screen_run.h"
#include "support/conformance.h"
#include "support/test_dialogs.h"

namespace uitest {
namespace {

const std::vector<Note> kStart = {Msg(WM_INITDIALOG), GotFocus(1001)};
const std::vector<Note> kPair1001 = {Update(1001), Change(1001)};

Expect Mark(int id, int checked) {
  return Expect{id, nullptr, -1, checked};
}

bool MirrorsIntoSecondEdit(HWND d, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  if (msg != WM_COMMAND || LOWORD(wp) != 1001 || HIWORD(wp) != EN_UPDATE) return false;
  char text[64];
  GetDlgItemTextA(d, 1001, text, sizeof text);
  SetDlgItemTextA(d, 1002, text);
  *result = TRUE;
  return true;
}

bool UppercasesOwnText(HWND d, UINT msg, WPARAM wp, LPARAM, INT_PTR *result) {
  if (msg != WM_COMMAND || LOWORD(wp) != 1001 || HIWORD(wp) != EN_UPDATE) return false;
  char text[64];
  GetDlgItemTextA(d, 1001, text, sizeof text);
  std::string upper = text;
  for (char &c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (upper != text) SetDlgItemTextA(d, 1001, upper.c_str());
  *result = TRUE;
  return true;
}

void FillCombos(HWND d) {
  for (const char *item : {"Beta", "alpha", "Gamma"}) {
    SendDlgItemMessageA(d, 1030, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendDlgItemMessageA(d, 1031, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  SendDlgItemMessageA(d, 1030, CB_SETCURSEL, 0, 0);
}

const DialogCase kCases[] = {
    {"check boxes toggle their own mark, then BN_CLICKED",
     &kControlsDialog,
     nullptr,
     {{"click 1010", nullptr, {LostFocus(1001), Clicked(1010)}, {Mark(1010, 1)}},
      {"click 1010", nullptr, {Clicked(1010)}, {Mark(1010, 0)}},
      {"click 1011", nullptr, {Clicked(1011)}, {Mark(1011, 1), Mark(1010, 0)}},
      {"click 1013", nullptr, {Clicked(1013)}, {Mark(1013, 1)}},
      {"click 1012", nullptr, {Clicked(1012)}, {Mark(1012, 0)}}},
     IDCANCEL,
     {},
     kStart},
    {"radio buttons clear their own group only, under the group box",
     &kControlsDialog,
     nullptr,
     {{nullptr, [](HWND d) { CheckDlgButton(d, 1023, BST_CHECKED); }, {}, {Mark(1023, 1)}},
      {"click 1021",
       nullptr,
       {LostFocus(1001), Clicked(1021)},
       {Mark(1020, 0), Mark(1021, 1), Mark(1022, 0), Mark(1023, 1)}},
      {"click 1020", nullptr, {Clicked(1020)}, {Mark(1020, 1), Mark(1021, 0), Mark(1023, 1)}},
      {"click 1024",
       nullptr,
       {Clicked(1024)},
       {Mark(1023, 0), Mark(1024, 1), Mark(1020, 1), Mark(1021, 0)}}},
     IDCANCEL,
     {},
     kStart},
    {"marks set by the program send nothing; a disabled button takes no click",
     &kControlsDialog,
     nullptr,
     {{nullptr, [](HWND d) { CheckRadioButton(d, 1020, 1022, 1022); }, {}, {Mark(1022, 1)}},
      {nullptr,
       [](HWND d) { EnableWindow(GetDlgItem(d, 1010), FALSE); },
       {},
       {Expect{1010, nullptr, 0, 0}}},
      {"click 1010", nullptr, {}, {Mark(1010, 0)}},
      {"click 1040", nullptr, {LostFocus(1001), Clicked(1040)}, {}}},
     IDCANCEL,
     {},
     kStart},
    {"the program's text: the pair, and nothing echoed back by the widget",
     &kControlsDialog,
     nullptr,
     {{nullptr, [](HWND d) { SetDlgItemTextA(d, 1001, "abc"); }, kPair1001, {{1001, "abc", 1, 0}}},
      {nullptr, [](HWND d) { SetDlgItemTextA(d, 1001, "abc"); }, kPair1001, {{1001, "abc", 1, 0}}},
      {nullptr,
       [](HWND d) { SetDlgItemTextA(d, 1004, "still off"); },
       {Update(1004), Change(1004)},
       {{1004, "still off", 0, 0}}}},
     IDCANCEL,
     {},
     kStart},
    {"typing: one pair per character (UTF-8 characters whole); nothing deletes once",
     &kControlsDialog,
     nullptr,
     {{nullptr, [](HWND d) { SetDlgItemTextA(d, 1001, "old"); }, kPair1001, {}},
      {"type 1001 h\xC3\xA9!",
       nullptr,
       {Update(1001), Change(1001), Update(1001), Change(1001), Update(1001), Change(1001)},
       {{1001, "h\xC3\xA9!", 1, 0}}},
      {"type 1001", nullptr, kPair1001, {{1001, "", 1, 0}}},
      {"type 1001", nullptr, {}, {{1001, "", 1, 0}}}},
     IDCANCEL,
     {},
     kStart},
    {"a paste is one change; a single-line edit keeps the first line",
     &kControlsDialog,
     nullptr,
     {{"paste 1001 hello world", nullptr, kPair1001, {{1001, "hello world", 1, 0}}},
      {"paste 1001 \"one\\ntwo\"", nullptr, kPair1001, {{1001, "one", 1, 0}}}},
     IDCANCEL,
     {},
     kStart},
    {"clicking into another edit: EN_KILLFOCUS before EN_SETFOCUS; read-only refuses typing",
     &kControlsDialog,
     nullptr,
     {{"type 1002 x",
       nullptr,
       {LostFocus(1001), GotFocus(1002), Update(1002), Change(1002)},
       {{1002, "x", 1, 0}}},
      {"type 1003 y", nullptr, {LostFocus(1002), GotFocus(1003)}, {{1003, "fixed", 1, 0}}},
      {"type 1004 z", nullptr, {}, {{1004, "off", 0, 0}}}},
     IDCANCEL,
     {},
     kStart},
    {"handlers that change texts while the user types",
     &kControlsDialog,
     MirrorsIntoSecondEdit,
     {{"type 1001 ab",
       nullptr,
       {Update(1001), Update(1002), Change(1002), Change(1001), Update(1001), Update(1002),
        Change(1002), Change(1001)},
       {{1001, "ab", 1, 0}, {1002, "ab", 1, 0}}}},
     IDCANCEL,
     {},
     kStart},
    {"a handler that rewrites the edit being typed into",
     &kControlsDialog,
     UppercasesOwnText,
     {{"type 1001 a",
       nullptr,
       {Update(1001), Update(1001), Change(1001), Change(1001)},
       {{1001, "A", 1, 0}}}},
     IDCANCEL,
     {},
     kStart},
    {"a pick from the dropped list notifies, also of the same entry",
     &kControlsDialog,
     nullptr,
     {{nullptr, FillCombos, {}, {{1030, "Beta", 1, 0}, {1031, "", 1, 0}}},
      {"choose 1030 alpha",
       nullptr,
       {LostFocus(1001), Cmd(1030, CBN_SETFOCUS), Cmd(1030, CBN_SELCHANGE)},
       {{1030, "alpha", 1, 0}}},
      {"choose 1030 alpha", nullptr, {Cmd(1030, CBN_SELCHANGE)}, {{1030, "alpha", 1, 0}}},
      {"choose 1031 Gamma",
       nullptr,
       {Cmd(1030, CBN_KILLFOCUS), Cmd(1031, CBN_SETFOCUS), Cmd(1031, CBN_SELCHANGE)},
       {{1031, "Gamma", 1, 0}}},
      {nullptr,
       [](HWND d) { SendDlgItemMessageA(d, 1031, CB_SETCURSEL, 0, 0); },
       {},
       {{1031, "alpha", 1, 0}}},
      {nullptr,
       [](HWND d) { SendDlgItemMessageA(d, 1030, CB_RESETCONTENT, 0, 0); },
       {},
       {{1030, "", 1, 0}}}},
     IDCANCEL,
     {},
     kStart},
    {"the close box cancels",
     &kControlsDialog,
     nullptr,
     {{"close", nullptr, {Msg(WM_CLOSE), Clicked(IDCANCEL), LostFocus(1001), Destroyed()}, {}}},
     IDCANCEL,
     {},
     kStart},
    {"Enter sends the default push button",
     &kControlsDialog,
     nullptr,
     {{"key enter", nullptr, {Clicked(IDOK), LostFocus(1001), Destroyed()}, {}}},
     IDOK,
     {},
     kStart},
    {"Tab moves along the tab stops; Enter on a focused push button sends it",
     &kControlsDialog,
     nullptr,
     {{"focus 1002", nullptr, {LostFocus(1001), GotFocus(1002)}, {}},
      {"focus 1040",
       nullptr,
       {LostFocus(1002), GotFocus(1003), LostFocus(1003), Cmd(1030, CBN_SETFOCUS),
        Cmd(1030, CBN_KILLFOCUS), Cmd(1031, CBN_SETFOCUS), Cmd(1031, CBN_KILLFOCUS)},
       {}},
      {"key enter", nullptr, {Clicked(1040)}, {}},
      {"key escape", nullptr, {Clicked(IDCANCEL), Destroyed()}, {}}},
     IDCANCEL,
     {},
     kStart},
    {"no close box means no close; Enter without a default button sends IDOK",
     &kPlainDialog,
     nullptr,
     {{"close", nullptr, {}, {}},
      {"key enter", nullptr, {Clicked(IDOK), LostFocus(1001), Destroyed()}, {}}},
     IDOK,
     {},
     kStart},
};

class OnScreen : public ::testing::TestWithParam<size_t> {};

TEST_P(OnScreen, Case) {
  fltktest::RunOnScreen(kCases[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Table, OnScreen,
                         ::testing::Range<size_t>(0, sizeof(kCases) / sizeof(kCases[0])));

}  // namespace
}  // namespace uitest
