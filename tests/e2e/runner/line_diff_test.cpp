// The runner's diffs: equal texts give nothing, and a change shows in a hunk
// with its context and line numbers.
#include <gtest/gtest.h>

#include <string>

#include "line_diff.h"

namespace {

// Line numbers start at 1, so the default 0 for changed alters nothing. The replacement must bring
// its own newline.
std::string Numbered(int from, int to, int changed = 0, const char *instead = "") {
  std::string text;
  for (int i = from; i <= to; ++i)
    text += i == changed ? std::string(instead) : std::to_string(i) + "\n";
  return text;
}

struct DiffCase {
  const char *what;
  std::string expected, actual, diff;
};

const DiffCase kDiffs[] = {
    {"equal", Numbered(1, 5), Numbered(1, 5), ""},
    {"empty both", "", "", ""},
    {"changed line", Numbered(1, 10), Numbered(1, 10, 5, "five\n"),
     "--- expected/t\n+++ actual/t\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
    {"line added at the end", "a\n", "a\nb\n",
     "--- expected/t\n+++ actual/t\n@@ -1,1 +1,2 @@\n a\n+b\n"},
    {"everything removed", "a\nb\n", "", "--- expected/t\n+++ actual/t\n@@ -1,2 +0,0 @@\n-a\n-b\n"},
    {"change near the start", Numbered(1, 20), Numbered(1, 20, 2, "two\n"),
     "--- expected/t\n+++ actual/t\n@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n"},
};

TEST(UnifiedDiff, ShowsChangesInContext) {
  for (const DiffCase &c : kDiffs)
    EXPECT_EQ(UnifiedDiff(c.expected, c.actual, "t"), c.diff) << c.what;
}

TEST(UnifiedDiff, SeparatesDistantChangesIntoHunks) {
  std::string actual = Numbered(1, 20);
  actual.replace(actual.find("2\n"), 2, "two\n");
  actual.replace(actual.find("18\n"), 3, "eighteen\n");
  const std::string diff = UnifiedDiff(Numbered(1, 20), actual, "t");
  // Fifteen unchanged lines lie between the changes, more than twice the context of 3, so the
  // hunks stay apart.
  EXPECT_NE(diff.find("@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n@@ -15,6 +15,6 @@\n"),
            std::string::npos)
      << diff;
}

}  // namespace
