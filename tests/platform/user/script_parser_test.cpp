// Parsing script lines: every command, texts raw and quoted, comments, and
// the malformed lines that become `error LINE: why`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/escape.h"
#include "headless/script_driver.h"
#include "headless/script_parser.h"
#include "resource_table.h"

namespace {

// The names a program's headers would give the driver.
bool TestNames(const std::string &name, int *id) {
  // Names are compared exactly, case included, so idc_write_eprom and IDC_WRITE_EPROMX find
  // nothing. IDC_AVAIL is 1121, a number one script row also writes in digits.
  static const struct {
    const char *name;
    int id;
  } kNames[] = {{"IDC_WRITE_EPROM", 1126}, {"IDC_BRIGHTNESS", 1046}, {"IDC_TUNER", 1134},
                {"IDC_USED", 1118},        {"IDC_AVAIL", 1121},      {"_X9", 9}};
  for (const auto &n : kNames) {
    if (name == n.name) {
      *id = n.id;
      return true;
    }
  }
  // An unknown name leaves *id as it was, so the caller has to go by the result alone.
  return false;
}

// ids holds the resolved numbers in the order written, duplicates included; text holds the
// argument after unquoting and is empty for commands that carry none.
struct GoodCase {
  std::string line;
  QvScriptOp op;
  std::vector<int> ids;
  std::string text;
};

// A raw text keeps its inner blanks and a # but loses the blanks at its end: "USB  Camera #2  "
// gives "USB  Camera #2". A quoted text keeps all its blanks, and a # after the closing quote
// starts a comment again. The escapes are doubled for C++: \\x41 reaches the parser as \x41, which
// it turns into A. In the last row IDC_USED 1121 IDC_AVAIL _X9 gives 1118, 1121, 1121, 9.
const GoodCase kGood[] = {
    {"", QvScriptOp::Nothing, {}, ""},
    {"   \t ", QvScriptOp::Nothing, {}, ""},
    {"# click 1", QvScriptOp::Nothing, {}, ""},
    {"  #", QvScriptOp::Nothing, {}, ""},
    {"click 1126", QvScriptOp::Click, {1126}, ""},
    {"click 1126   # Write EPROM", QvScriptOp::Click, {1126}, ""},
    {"\tfocus  1027\r", QvScriptOp::Focus, {1027}, ""},
    {"type 1014 1ff", QvScriptOp::Type, {1014}, "1ff"},
    {"type 1088 USB  Camera #2  ", QvScriptOp::Type, {1088}, "USB  Camera #2"},
    {"type 1014", QvScriptOp::Type, {1014}, ""},
    {"type 1014   ", QvScriptOp::Type, {1014}, ""},
    {"type 1014 \"  padded \\\"q\\\" \\\\ \\t\\x41\\x7e\"",
     QvScriptOp::Type,
     {1014},
     "  padded \"q\" \\ \tA~"},
    {"type 1014 \"\" # empty", QvScriptOp::Type, {1014}, ""},
    {"paste 1010 12345678", QvScriptOp::Paste, {1010}, "12345678"},
    {"choose 1134 NTSC (M) Philips", QvScriptOp::Choose, {1134}, "NTSC (M) Philips"},
    {"type 1 caf\xC3\xA9", QvScriptOp::Type, {1}, "caf\xC3\xA9"},
    {"key enter", QvScriptOp::KeyEnter, {}, ""},
    {"key escape # cancel", QvScriptOp::KeyEscape, {}, ""},
    {"close", QvScriptOp::Close, {}, ""},
    {"show 1011 1012 1030", QvScriptOp::Show, {1011, 1012, 1030}, ""},
    {"show all", QvScriptOp::ShowAll, {}, ""},
    {"show 0", QvScriptOp::Show, {0}, ""},
    {"click IDC_WRITE_EPROM", QvScriptOp::Click, {1126}, ""},
    {"click IDC_WRITE_EPROM # Write EPROM", QvScriptOp::Click, {1126}, ""},
    {"type IDC_BRIGHTNESS 80", QvScriptOp::Type, {1046}, "80"},
    {"type IDC_BRIGHTNESS IDC_TUNER", QvScriptOp::Type, {1046}, "IDC_TUNER"},  // texts stay texts
    {"choose IDC_TUNER LG TALN-H200T", QvScriptOp::Choose, {1134}, "LG TALN-H200T"},
    {"show IDC_USED 1121 IDC_AVAIL _X9", QvScriptOp::Show, {1118, 1121, 1121, 9}, ""},
};

TEST(ScriptParser, ParsesEveryCommand) {
  for (const GoodCase &c : kGood) {
    QvScriptCommand cmd;
    std::string why;
    // A failed parse ends the test, since the fields compared below would mean nothing; a wrong
    // field only marks its row and lets the next ones run.
    ASSERT_TRUE(QvParseScriptLine(c.line, &cmd, &why, TestNames)) << c.line << ": " << why;
    EXPECT_EQ(cmd.op, c.op) << c.line;
    EXPECT_EQ(cmd.ids, c.ids) << c.line;
    EXPECT_EQ(cmd.text, c.text) << c.line;
  }
}

struct BadCase {
  const char *line;
  const char *why;
};

// The shape of an id decides its message: a word formed like an identifier (abc, IDC_WRITE_EPROMX)
// is an unknown control, while one that starts with a digit or holds other characters (1IDC,
// IDC-WRITE, -1) is not a number. 99999999999 is all digits but exceeds 2147483647, the largest
// 32-bit int, hence its own message.
const BadCase kBad[] = {
    {"clik 5", "unknown command \"clik\""},
    {"Click 5", "unknown command \"Click\""},
    {"click", "missing control id"},
    {"click # no id", "missing control id"},
    {"click abc", "unknown control abc"},
    {"click IDC_WRITE_EPROMX", "unknown control IDC_WRITE_EPROMX"},
    {"click idc_write_eprom", "unknown control idc_write_eprom"},
    {"click IDC-WRITE", "control id \"IDC-WRITE\" is not a number"},
    {"click 1IDC", "control id \"1IDC\" is not a number"},
    {"click -1", "control id \"-1\" is not a number"},
    {"click 0x10", "control id \"0x10\" is not a number"},
    {"click 99999999999", "control id 99999999999 is out of range"},
    {"click 5 6", "unexpected \"6\""},
    {"focus 5 now", "unexpected \"now\""},
    {"type x hello", "unknown control x"},
    {"type 5 \"open", "the quoted text has no closing quote"},
    {"type 5 \"bad \\q\"", "unknown escape \\q"},
    {"type 5 \"\\xg\"", "\\x needs a hexadecimal digit"},
    {"type 5 \"a\" b", "unexpected \"b\""},
    {"key", "missing key (enter or escape)"},
    {"key tab", "unknown key \"tab\" (enter or escape)"},
    {"key enter now", "unexpected \"now\""},
    {"close 5", "unexpected \"5\""},
    {"show", "missing control id (or all)"},
    {"show all 5", "unexpected \"5\""},
    {"show 5 x", "unknown control x"},
    {"show IDC_USED IDC_NOPE", "unknown control IDC_NOPE"},
};

TEST(ScriptParser, RejectsMalformedLinesWithAReason) {
  for (const BadCase &c : kBad) {
    QvScriptCommand cmd;
    std::string why;
    EXPECT_FALSE(QvParseScriptLine(c.line, &cmd, &why, TestNames)) << c.line;
    EXPECT_EQ(why, c.why) << c.line;
  }
}

// Here the lookup argument is left out: digits still parse, and a name fails with the same message
// as one the lookup does not know.
TEST(ScriptParser, WithoutNamesOnlyNumbersAreIds) {
  QvScriptCommand cmd;
  std::string why;
  EXPECT_TRUE(QvParseScriptLine("click 1126", &cmd, &why));
  EXPECT_FALSE(QvParseScriptLine("click IDC_WRITE_EPROM", &cmd, &why));
  EXPECT_EQ(why, "unknown control IDC_WRITE_EPROM");
}

// The program's names come from its compiled resources, first table first;
// IDOK and IDCANCEL need no definition.
TEST(ScriptNames, ComeFromTheRegisteredTablesThenTheDialogButtons) {
  // IDOK is 7 here instead of the usual 1, and IDC_EXIT stands in both tables with different
  // numbers, so the value found shows which source won.
  static const QvResourceName kFirst[] = {{"IDC_STATIC", -1}, {"IDC_EXIT", 1127}, {"IDOK", 7}};
  static const QvResourceName kSecond[] = {{"IDC_EXIT", 5}, {"IDD_OTHER", 130}};
  // The closing number of each row is the length of its name array and has to change with it.
  static const QvResourceTable kTables[] = {
      {"first.rc", nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, kFirst, 3},
      {"second.rc", nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, kSecond, 2},
  };
  // Registration order decides IDC_EXIT: first.rc goes in first, so 1127 wins over 5.
  for (const QvResourceTable &t : kTables) QvRegisterResources(&t);
  const struct {
    const char *name;
    bool known;
    int id;
  } kLookups[] = {
      {"IDC_EXIT", true, 1127},  // the first table that has it
      {"IDC_STATIC", true, -1},
      {"IDD_OTHER", true, 130},
      {"IDOK", true, 7},  // a program's own definition first
      {"IDCANCEL", true, IDCANCEL},
      {"IDC_NOPE", false, 0},
      {"idc_exit", false, 0},
  };
  for (const auto &l : kLookups) {
    int id = 0;
    EXPECT_EQ(QvProgramControlName(l.name, &id), l.known) << l.name;
    if (l.known) {
      EXPECT_EQ(id, l.id) << l.name;
    }
  }
}

TEST(ScriptParser, VeryLongTextsStayWhole) {
  std::string text(100000, 'z');
  QvScriptCommand cmd;
  std::string why;
  ASSERT_TRUE(QvParseScriptLine("paste 7 " + text, &cmd, &why));
  EXPECT_EQ(cmd.text, text);
  // cmd still holds the first parse, so this also shows that a new text replaces the old one
  // instead of being added to it.
  ASSERT_TRUE(QvParseScriptLine("paste 7 \"" + text + "\"", &cmd, &why));
  EXPECT_EQ(cmd.text, text);
}

struct QuoteCase {
  std::string raw;
  const char *quoted;
};

// "nul\0x" needs its explicit length of 5, or the string would stop after nul. Control bytes
// become \n, \t or two-digit \x escapes, while 0x7f and the bytes of UTF-8 characters pass through
// unchanged.
const QuoteCase kQuotes[] = {
    {"plain", "\"plain\""},
    {"a\"b\\c", "\"a\\\"b\\\\c\""},
    {"l1\nl2\tt", "\"l1\\nl2\\tt\""},
    {std::string("\x01\x1f\r", 3), "\"\\x01\\x1f\\x0d\""},
    {std::string("nul\0x", 5), "\"nul\\x00x\""},
    {"\xE2\x82\xAC \x7f", "\"\xE2\x82\xAC \x7f\""},
};

TEST(ScriptQuoting, EscapesAndRoundTrips) {
  for (const QuoteCase &c : kQuotes) {
    EXPECT_EQ(QvQuote(c.raw), c.quoted);
    std::string back, why;
    size_t pos = 0;
    std::string quoted = c.quoted;
    ASSERT_TRUE(QvUnquote(quoted, &pos, &back, &why)) << why;
    EXPECT_EQ(back, c.raw);
    // pos starts on the opening quote and must end just past the closing one: 7 for plain in its
    // quotes.
    EXPECT_EQ(pos, quoted.size());
  }
}

}  // namespace
