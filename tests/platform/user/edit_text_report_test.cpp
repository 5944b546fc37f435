// QvUserEditText, the whole text a backend's widget reports after one
// keystroke, cut or paste: only the span that differs from the edit's text
// changes, so the limit refuses what a keystroke could not add and the
// caret ends after the new text, as for typed characters.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "backend.h"
#include "headless/headless_backend.h"
#include "input.h"

namespace {

std::vector<int> g_codes;  // notification codes the parent got

LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) g_codes.push_back(HIWORD(wp));
  return DefWindowProcA(h, msg, wp, lp);
}

struct ReportCase {
  const char *was;
  int limit;  // 0: the default
  const char *reported;
  const char *text;  // what the edit holds after
  std::vector<int> codes;
  DWORD caret;
};

const std::vector<int> kPair = {EN_UPDATE, EN_CHANGE};

const ReportCase kCases[] = {
    {"ab", 0, "aXb", "aXb", kPair, 2},                                 // typed in the middle
    {"abcd", 0, "ad", "ad", kPair, 1},                                 // a cut
    {"abc", 3, "abcd", "abc", {EN_MAXTEXT}, 3},                        // typed into a full edit
    {"abc", 3, "wxyz", "wxy", {EN_MAXTEXT, EN_UPDATE, EN_CHANGE}, 3},  // a paste over all of it
    {"a", 2, "a\xE2\x82\xAC", "a", {EN_MAXTEXT}, 1},                   // no room for the whole €
    {"h\xC3\xA9", 3, "h\xC3\xA8!", "h\xC3\xA8", {EN_MAXTEXT, EN_UPDATE, EN_CHANGE}, 3},
    {"same", 0, "same", "same", {}, 0},  // nothing changed: nothing sent
};

TEST(UserEditText, ReplacesOnlyTheSpanThatDiffers) {
  QvHeadlessConfigure(QvHeadlessIo{});
  ASSERT_TRUE(QvInstallBackend(QvHeadlessBackend()));
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ParentProc;
  wc.lpszClassName = "EditReportParent";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND parent = CreateWindowExA(0, "EditReportParent", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  for (const ReportCase &c : kCases) {
    SCOPED_TRACE(std::string(c.was) + " -> " + c.reported);
    HWND edit = CreateWindowExA(0, "EDIT", c.was, WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, parent,
                                reinterpret_cast<HMENU>(1001), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    if (c.limit) SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
    g_codes.clear();
    EXPECT_EQ(QvUserEditText(edit, c.reported), QvInputDone);
    char text[32];
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(g_codes, c.codes);
    DWORD start = 99, end = 99;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, c.caret);
    EXPECT_EQ(end, c.caret);
    DestroyWindow(edit);
  }
  DestroyWindow(parent);
}

}  // namespace
