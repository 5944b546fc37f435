// GetWindowTextA's bounds: at most n - 1 bytes and a terminator, never a
// part of a UTF-8 character, nothing written past the terminator.
#include <gtest/gtest.h>
#include <string.h>

#include <windows.h>

#include <string>

#include "backend.h"
#include "headless/headless_backend.h"

namespace uitest {
namespace {

// `n` is the size passed to the call, terminator included, which leaves at most n - 1 bytes for
// text.
struct TextCase {
  const char *text;
  int n;
  const char *copied;
};

// The first text has six bytes, with the two-byte character at offsets 1 and 2. A size of 3 has
// room for two bytes, which would split it, so only "h" is copied; 4 takes it whole, and 7 is the
// exact fit.
const TextCase kTextCases[] = {
    {"h\xC3\xA9llo", 1, ""},
    {"h\xC3\xA9llo", 2, "h"},
    {"h\xC3\xA9llo", 3, "h"},  // \xC3\xA9 would be cut
    {"h\xC3\xA9llo", 4, "h\xC3\xA9"},
    {"h\xC3\xA9llo", 7, "h\xC3\xA9llo"},
    {"h\xC3\xA9llo", 100, "h\xC3\xA9llo"},
    {"\xE2\x82\xAC", 3, ""},  // a three-byte character needs four bytes of room
    {"\xF0\x9F\x98\x80x", 5, "\xF0\x9F\x98\x80"},
    {"", 5, ""},
};

TEST(GetWindowTextA, CopiesWithinTheBufferWithoutSplittingCharacters) {
  QvHeadlessConfigure(QvHeadlessIo{});
  ASSERT_TRUE(QvInstallBackend(QvHeadlessBackend()));
  HWND edit =
      CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  for (const TextCase &c : kTextCases) {
    SetWindowTextA(edit, c.text);
    char buf[128];
    // The filler makes a stray write visible: the byte after the terminator must still be '#'.
    memset(buf, '#', sizeof buf);
    int copied = GetWindowTextA(edit, buf, c.n);
    EXPECT_STREQ(buf, c.copied) << c.text << " into " << c.n;
    EXPECT_EQ(copied, static_cast<int>(strlen(c.copied))) << c.text << " into " << c.n;
    EXPECT_EQ(buf[copied + 1], '#') << "written past the terminator";
    // The length is that of the full text, however little was copied.
    EXPECT_EQ(GetWindowTextLengthA(edit), static_cast<int>(strlen(c.text)));
  }
  // With a size of 0 there is no room even for a terminator, so the buffer must stay as it was.
  char untouched[4] = {'x', 'y', 'z', '\0'};
  EXPECT_EQ(GetWindowTextA(edit, untouched, 0), 0);
  EXPECT_STREQ(untouched, "xyz");
  DestroyWindow(edit);
}

TEST(GetWindowTextA, LongTextNeverOverruns) {
  QvHeadlessConfigure(QvHeadlessIo{});
  ASSERT_TRUE(QvInstallBackend(QvHeadlessBackend()));
  HWND edit =
      CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  std::string text(200000, 'q');
  SetWindowTextA(edit, text.c_str());
  char small[80];
  // 80 bytes hold 79 characters and the terminator, while the edit keeps all 200000.
  EXPECT_EQ(GetWindowTextA(edit, small, sizeof small), 79);
  EXPECT_EQ(strlen(small), 79u);
  EXPECT_EQ(GetWindowTextLengthA(edit), 200000);
  DestroyWindow(edit);
  // For a destroyed window the call returns 0 and still empties the buffer, so no old text is
  // taken for the window's.
  char gone[8] = "stale";
  EXPECT_EQ(GetWindowTextA(edit, gone, sizeof gone), 0);
  EXPECT_STREQ(gone, "");
}

}  // namespace
}  // namespace uitest
