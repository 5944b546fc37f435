/*
 * Checks per message box type which buttons appear and in what order, what Escape answers, and
 * that each button offered has a caption.
 */
#include "message_box.h"

#include <gtest/gtest.h>

namespace qvfltk {
namespace {

TEST(MessageButtons, ButtonsAndEscapeAnswerPerType) {
  struct Case {
    UINT type;
    std::vector<int> buttons;
    // 0 means Escape has no answer, as for the two rows whose buttons include neither Cancel nor
    // OK.
    int escape;
  };
  const Case kCases[] = {
      {MB_OK | MB_ICONWARNING, {IDOK}, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 0},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_YESNO, {IDYES, IDNO}, 0},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
      {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL},
      {7, {}, 0},  // not a type
  };
  for (const Case &c : kCases) {
    int ids[3] = {0, 0, 0};
    int n = MessageButtons(c.type, ids);
    // Type 7 gives n = 0, so an empty vector meets its empty list.
    EXPECT_EQ(std::vector<int>(ids, ids + n), c.buttons) << c.type;
    EXPECT_EQ(MessageEscapeAnswer(c.type), c.escape) << c.type;
    for (int i = 0; i < n; ++i) EXPECT_STRNE(MessageButtonText(ids[i]), "") << ids[i];
  }
  EXPECT_STREQ(MessageButtonText(IDOK), "OK");
}

}  // namespace
}  // namespace qvfltk
