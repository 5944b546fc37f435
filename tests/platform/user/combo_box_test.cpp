// Drop-down list combo boxes on their own: adding (sorted or not), finding,
// selecting and emptying. What a dialog's combo box sends is in the
// conformance table (support/cases/combo_cases.cpp).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "backend.h"
#include "headless/headless_backend.h"

namespace uitest {
namespace {

// Sends messages straight to a combo box that has no parent dialog. The headless backend must be
// installed before Make creates the window, and each test destroys the windows it made.
class ComboBox : public ::testing::Test {
 protected:
  void SetUp() override {
    QvHeadlessConfigure(QvHeadlessIo{});
    ASSERT_TRUE(QvInstallBackend(QvHeadlessBackend()));
  }
  HWND Make(DWORD style) {
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_POPUP | CBS_DROPDOWNLIST | style, 0, 0, 80,
                                 60, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(combo, nullptr);
    return combo;
  }
  // Returns the index at which the item landed, or an error code.
  static LRESULT Add(HWND combo, const char *text) {
    return SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
};

// The indexes hold at the moment of each insertion; later insertions may push an item further
// down, so `order` is checked separately.
struct AddCase {
  DWORD style;
  std::vector<const char *> added;
  std::vector<LRESULT> indexes;  // what each CB_ADDSTRING returned
  std::vector<std::string> order;
};

// In the third row "B" equals "b" without regard to case and goes after it, at 1. Then "a" goes to
// 0, and the last "b" lands behind both equals, at 3.
const AddCase kAddCases[] = {
    {0, {"Beta", "alpha", "Gamma"}, {0, 1, 2}, {"Beta", "alpha", "Gamma"}},
    {CBS_SORT, {"Beta", "alpha", "Gamma"}, {0, 0, 2}, {"alpha", "Beta", "Gamma"}},
    {CBS_SORT, {"b", "B", "a", "b"}, {0, 1, 0, 3}, {"a", "b", "B", "b"}},
    {CBS_SORT, {"", "Z", "a1", "A"}, {0, 1, 1, 1}, {"", "A", "a1", "Z"}},
};

TEST_F(ComboBox, AddStringAppendsOrInsertsCaseInsensitively) {
  for (const AddCase &c : kAddCases) {
    HWND combo = Make(c.style);
    for (size_t i = 0; i < c.added.size(); ++i)
      EXPECT_EQ(Add(combo, c.added[i]), c.indexes[i]) << c.added[i];
    std::vector<std::string> order;
    LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // The reported length leaves out the terminator, hence the extra byte in the buffer below.
      std::string item(static_cast<size_t>(SendMessageA(combo, CB_GETLBTEXTLEN, i, 0)), '\0');
      std::vector<char> buf(item.size() + 1);
      SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf.data()));
      order.push_back(buf.data());
    }
    EXPECT_EQ(order, c.order);
    DestroyWindow(combo);
  }
}

// The search begins after `start`, so -1 begins at the first item, and goes on from the top when
// it reaches the end.
struct FindCase {
  UINT msg;
  int start;
  const char *text;
  LRESULT found;
};

// The items are 0 Apple, 1 apricot, 2 Banana and 3 APPLE PIE. From 1, "ap" passes Banana and finds
// 3. A start of 99 lies past the end and searches from the top. "apple p" is only a prefix of item
// 3, so the exact search fails.
const FindCase kFindCases[] = {
    {CB_FINDSTRING, -1, "ap", 0},         {CB_FINDSTRING, 0, "AP", 1},
    {CB_FINDSTRING, 1, "ap", 3},          {CB_FINDSTRING, 3, "ap", 0},  // wraps round
    {CB_FINDSTRING, -1, "b", 2},          {CB_FINDSTRING, -1, "x", CB_ERR},
    {CB_FINDSTRING, -1, "", 0},           {CB_FINDSTRING, 99, "ban", 2},
    {CB_FINDSTRINGEXACT, -1, "APPLE", 0}, {CB_FINDSTRINGEXACT, -1, "apple p", CB_ERR},
    {CB_FINDSTRINGEXACT, 0, "apple", 0},  // the only match, found after wrapping
};

TEST_F(ComboBox, FindStringMatchesPrefixesCaseInsensitively) {
  HWND combo = Make(0);
  for (const char *item : {"Apple", "apricot", "Banana", "APPLE PIE"}) Add(combo, item);
  for (const FindCase &c : kFindCases)
    EXPECT_EQ(
        SendMessageA(combo, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)),
        c.found)
        << (c.msg == CB_FINDSTRING ? "CB_FINDSTRING " : "CB_FINDSTRINGEXACT ") << c.start << " \""
        << c.text << "\"";
  DestroyWindow(combo);
}

TEST_F(ComboBox, SelectionAndResetContent) {
  HWND combo = Make(0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  for (const char *item : {"one", "two", "three"}) Add(combo, item);
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  char text[16];
  EXPECT_EQ(GetWindowTextA(combo, text, sizeof text), 3);
  EXPECT_STREQ(text, "two");
  // An index out of range is an error and also clears the selection, so the combo's text becomes
  // empty.
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(GetWindowTextLengthA(combo), 0);
  // Three items have the indexes 0 to 2, so 3 is the first invalid one.
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
  // Select again, so that the reset has a selection to clear.
  SendMessageA(combo, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(SendMessageA(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  DestroyWindow(combo);
}

}  // namespace
}  // namespace uitest
