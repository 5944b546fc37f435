// Malformed scripts: each is refused with "file:line: message" and never
// crashes the compiler.
#include <gtest/gtest.h>

#include <random>

#include "ico_writer.h"
#include "rc_test_util.h"

namespace {

// A faulty script and the message it must give. The message is matched whole, so changing its
// wording or its line in the compiler means changing the row here.
struct ErrorCase {
  const char *script;  // compiled as t.rc, beside the files of the fixture
  // Starts with the name of the file that holds the fault: the endless include is reported in
  // loop.h and not in t.rc.
  const char *error;   // the whole first line of the report
};

const ErrorCase kErrorCases[] = {
    // Lexical faults.
    {"STRINGTABLE\nBEGIN\n 1 \"abc\nEND\n", "t.rc:3: unterminated string"},
    {"STRINGTABLE BEGIN 1 \"a\" END\n/* never closed\n", "t.rc:2: unterminated comment"},
    {"STRINGTABLE BEGIN\n 1 \"a\" \x01\x7F END", "t.rc:2: unexpected byte 0x01"},
    {"\xFF\xFE\x00\x01garbage", "t.rc:1: unexpected byte 0xFF"},
    {"STRINGTABLE BEGIN 1 'a' END", "t.rc:1: unexpected character '''"},
    // Strings.
    {"STRINGTABLE BEGIN 1 \"\\q\" END", "t.rc:1: unknown escape sequence '\\q'"},
    {"STRINGTABLE BEGIN 1 \"a\\0b\" END", "t.rc:1: NUL character in string"},
    {"STRINGTABLE BEGIN 1 \"\\xff\" END",
     "t.rc:1: escape beyond ASCII; write the character as UTF-8"},
    {"STRINGTABLE BEGIN 1 \"\\x\" END", "t.rc:1: \\x escape without hex digits"},
    {"STRINGTABLE BEGIN\n 1 \"caf\xC3\xA9\" END",
     "t.rc:2: non-ASCII text needs #pragma code_page(65001)"},
    {"#pragma code_page(65001)\nSTRINGTABLE BEGIN 1 \"\xC3\x28\" END",
     "t.rc:2: invalid UTF-8 in string"},
    {"#pragma code_page(65001)\nSTRINGTABLE BEGIN 1 \"\xED\xA0\x80\" END",
     "t.rc:2: invalid UTF-8 in string"},
    // Numbers and expressions.
    {"STRINGTABLE BEGIN 4294967296 \"a\" END", "t.rc:1: number too large: 4294967296"},
    {"STRINGTABLE BEGIN 0x \"a\" END", "t.rc:1: invalid number '0x'"},
    {"STRINGTABLE BEGIN 09 \"a\" END", "t.rc:1: invalid number '09'"},
    {"STRINGTABLE BEGIN 12abc \"a\" END", "t.rc:1: invalid number '12abc'"},
    {"STRINGTABLE BEGIN 65536 \"a\" END", "t.rc:1: string id 65536 out of range (0 to 65535)"},
    {"STRINGTABLE BEGIN 1/0 \"a\" END", "t.rc:1: division by zero"},
    {"STRINGTABLE BEGIN IDS_NOPE \"a\" END", "t.rc:1: unknown name 'IDS_NOPE'"},
    {"#define X X\nSTRINGTABLE BEGIN X \"a\" END", "t.rc:2: unknown name 'X'"},
    {"STRINGTABLE BEGIN (1 \"a\" END", "t.rc:1: expected ')', found string \"a\""},
    {"STRINGTABLE BEGIN 1 + \"a\" END", "t.rc:1: expected a number, found string \"a\""},
    // Dialogs.
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", 1, 0, 0, 1, 1\n",
     "t.rc:4: expected END, found end of file"},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n LTEXT \"a\" 1, 0, 0, 1, 1\nEND",
     "t.rc:4: expected ',', found '1'"},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", 1, 0, 0, 1,",
     "t.rc:4: expected a number, found end of file"},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10\nBEGIN\nEND",
     "t.rc:3: expected ',', found 'BEGIN'"},
    {"#include <windows.h>\n1 DIALOGEX 40000, 0, 10, 10\nBEGIN\nEND",
     "t.rc:2: x 40000 out of range (-32768 to 32767)"},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n BUTTON \"a\", 1, 0, 0, 1, 1\nEND",
     "t.rc:4: unknown control statement 'BUTTON'"},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n STYLE WS_POPUP\nEND",
     "t.rc:4: unknown control statement 'STYLE'"},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n ltext \"a\", 1, 0, 0, 1, 1\nEND",
     "t.rc:4: unknown control statement 'ltext'"},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n \"a\", 1\nEND",
     "t.rc:4: expected a control statement or END, found string \"a\""},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n CONTROL \"\", 1, 0x99, 0, 0, 0, 1, "
     "1\nEND",
     "t.rc:4: unknown control class number"},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n CONTROL \"\", 1, \"\", 0, 0, 0, 1, "
     "1\nEND",
     "t.rc:4: empty class name"},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n ICON IDI_NOPE, 1, 0, 0\nEND",
     "t.rc:4: unknown name 'IDI_NOPE'"},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP | NOT\nBEGIN\nEND",
     "t.rc:4: expected a number, found 'BEGIN'"},
    {"1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP\nBEGIN\nEND",
     "t.rc:2: unknown name 'WS_POPUP' (missing #include <windows.h>?)"},
    {"#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nFONT 8\nBEGIN\nEND",
     "t.rc:4: expected ',', found 'BEGIN'"},
    {"#include <windows.h>\n1 DIALOGEX 0,0,1,1 BEGIN END\n1 DIALOG 0,0,1,1 BEGIN END",
     "t.rc:3: duplicate dialog id 1"},
    {"IDD_NOPE DIALOGEX 0, 0, 10, 10\nBEGIN\nEND",
     "t.rc:1: resource name 'IDD_NOPE' is not a number (is it defined?)"},
    {"1 DIALOGX 0, 0, 10, 10\nBEGIN\nEND", "t.rc:1: unknown resource type 'DIALOGX'"},
    {"stray", "t.rc:1: unknown name or statement 'stray'"},
    {"1 \n", "t.rc:1: expected a resource type, found end of file"},
    {"{ }", "t.rc:1: expected a resource statement, found '{'"},
    // String tables and menus.
    {"STRINGTABLE BEGIN 1 \"a\" 1 \"b\" END", "t.rc:1: duplicate string id 1"},
    {"STRINGTABLE BEGIN 1 \"a\"", "t.rc:1: expected END, found end of file"},
    {"STRINGTABLE\nBEGIN\n 1\nEND", "t.rc:4: expected the string, found 'END'"},
    {"1 MENUEX BEGIN END", "t.rc:1: MENUEX is not supported; use MENU"},
    {"1 MENU BEGIN MENUITEM \"a\", 2, GRAYED END", "t.rc:1: menu option GRAYED is not supported"},
    {"1 MENU BEGIN MENUITEM \"a\" 2 END", "t.rc:1: expected ',', found '2'"},
    {"1 MENU BEGIN POPUP \"a\" BEGIN MENUITEM \"b\", 1 END",
     "t.rc:1: expected MENUITEM, POPUP or END, found end of file"},
    {"1 MENU BEGIN LTEXT END", "t.rc:1: expected MENUITEM, POPUP or END, found 'LTEXT'"},
    // Icons.
    {"1 ICON \"missing.ico\"", "t.rc:1: cannot read icon file 'missing.ico': not found"},
    {"1 ICON \"bad.ico\"", "t.rc:1: icon file 'bad.ico': not an icon (type is not 1)"},
    {"1 ICON good.ico", "t.rc:1: expected the icon's file name, found 'good'"},
    {"1 ICON \"good.ico\"\n1 ICON \"good.ico\"", "t.rc:2: duplicate icon id 1"},
    // Skipped resources must still be well formed.
    {"1 ACCELERATORS\nBEGIN\n \"a\", 1\n", "t.rc:1: unterminated ACCELERATORS block"},
    {"1 VERSIONINFO FILEVERSION 1 \"x\"", "t.rc:1: expected BEGIN, found string \"x\""},
    {"1 BITMAP logo.bmp\n2 DIALOGEX 0,0,1,1 BEGIN END", "t.rc:2: expected BEGIN, found 'DIALOGEX'"},
    // Preprocessor.
    {"#include \"nope.h\"", "t.rc:1: cannot open include file 'nope.h': not found"},
    {"#include <nope.h>", "t.rc:1: cannot open include file 'nope.h': not found"},
    {"#include nope.h", "t.rc:1: expected \"file\" or <file> after #include"},
    {"#include \"loop.h\"", "loop.h:1: #include nested too deeply"},
    {"#endif", "t.rc:1: #endif without #if"},
    {"#if 1\n#else\n#else\n#endif", "t.rc:3: #else after #else"},
    {"#ifdef X\n", "t.rc:1: unterminated #if"},
    {"#if\n#endif", "t.rc:1: #if without an expression"},
    {"#if (1\n#endif", "t.rc:1: expected ')', found end of file"},
    {"#if 1 2\n#endif", "t.rc:1: expected end of #if expression, found '2'"},
    {"#if \"s\"\n#endif", "t.rc:1: string in #if expression"},
    {"#if 1 << 64\n#endif", "t.rc:1: shift count out of range"},
    {"#error stop here, please", "t.rc:1: #error stop here, please"},
    {"#frobnicate", "t.rc:1: unknown directive #frobnicate"},
    {"#define", "t.rc:1: expected a macro name after #define"},
    {"#define defined 1", "t.rc:1: 'defined' cannot be a macro name"},
    {"#define F(x) x\nSTRINGTABLE BEGIN F(1) \"a\" END",
     "t.rc:2: function-like macro 'F' is not supported"},
    {"#define CAT a ## b", "t.rc:1: '##' in a macro is not supported"},
    {"#pragma code_page(", "t.rc:1: malformed #pragma code_page"},
};

class RcErrors : public ::testing::Test {
 protected:
  // Files the scripts can use, by name and content. loop.h includes itself, good.ico is a real
  // 16x16 icon, and bad.ico has type 2 where an icon has 1. Its header contains NUL bytes, so the
  // length 6 must be given; without it the string would end at the first byte. missing.ico and
  // nope.h must stay out of this list.
  RcFiles files_ = {
      {"loop.h", "#include \"loop.h\"\n"},
      {"good.ico", MakeIco({{16, 1}})},
      {"bad.ico", std::string("\0\0\2\0\1\0", 6) + std::string(40, 'x')},
  };
};

TEST_F(RcErrors, EachMalformedScriptGivesItsMessage) {
  for (const ErrorCase &k : kErrorCases) {
    SCOPED_TRACE(k.script);
    RcCompileResult r = CompileText(k.script, files_);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, k.error);
    // A failed compile must not hand back what it had read so far. The rows with a duplicate id
    // test this best: their first dialog or string was sound before the second was refused.
    EXPECT_TRUE(r.script.dialogs.empty() && r.script.strings.empty());
  }
}

// Inputs built to exhaust something: nesting, expansion, size.
TEST_F(RcErrors, RunawayInputsStopWithAMessage) {
  // The parentheses are never closed either, but the depth limit has to stop the parser before it
  // reaches the text behind them.
  const std::string deepParens = "STRINGTABLE BEGIN " + std::string(10000, '(') + "1 \"a\" END";
  EXPECT_EQ(CompileText(deepParens).error, "t.rc:1: expression nested too deeply");

  // Unary minus nests one level per sign, so it needs a depth limit just as parentheses do.
  std::string minus = "STRINGTABLE BEGIN ";
  for (int i = 0; i < 10000; ++i) minus += "- ";
  EXPECT_EQ(CompileText(minus + "1 \"a\" END").error, "t.rc:1: expression nested too deeply");

  std::string doubling = "#define M0 1\n";
  for (int i = 1; i <= 30; ++i) {
    doubling += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" +
                std::to_string(i - 1) + "\n";
  }
  EXPECT_EQ(CompileText(doubling + "STRINGTABLE BEGIN M30 \"a\" END").error,
            "t.rc:32: script too large after macro expansion");

  std::string chain;
  for (int i = 0; i < 1000; ++i) {
    chain += "#define C" + std::to_string(i) + " C" + std::to_string(i + 1) + "\n";
  }
  EXPECT_EQ(CompileText(chain + "STRINGTABLE BEGIN C0 \"a\" END").error,
            "t.rc:1001: macro expansion nested too deeply");

  // The menus are left open too; the depth message must come before the one for a missing END.
  std::string menu = "1 MENU BEGIN ";
  for (int i = 0; i < 100; ++i) menu += "POPUP \"p\" BEGIN ";
  EXPECT_EQ(CompileText(menu).error, "t.rc:1: menus nested too deeply");
}

// Every prefix of a good script, and every copy of it with a few bytes
// changed, is either a good script or a reported fault: the compiler never
// crashes or hangs on damaged input.
TEST_F(RcErrors, DamagedScriptsNeverCrash) {
  // Mixes directives, a dialog, a menu and a string table, so that damage lands in many parts of
  // the compiler. The é takes more than one byte, so a cut below also falls inside a character.
  const std::string good =
      "#pragma code_page(65001)\n#include <windows.h>\n#define IDD 5\n"
      "IDD DIALOGEX 0, 0, 100, 50\nSTYLE WS_POPUP | NOT WS_SYSMENU\nCAPTION \"Cap\"\n"
      "FONT 8, \"MS Sans Serif\"\nBEGIN\n LTEXT \"a \"\"b\"\" é\", -1, 1, 2, 3, 4\n"
      " CONTROL \"c\", 2, \"Button\", BS_AUTOCHECKBOX, 1, 2, 3, 4, WS_EX_CLIENTEDGE\nEND\n"
      "1 MENU BEGIN POPUP \"&File\" BEGIN MENUITEM \"E&xit\", 105 END END\n"
      "STRINGTABLE BEGIN 1 \"one\" END\n/* done */\n";
  // If the undamaged script failed, the loop below could still pass on nothing but errors, so it
  // is checked first.
  ASSERT_TRUE(CompileText(good).ok);
  std::vector<std::string> damaged;
  for (size_t n = 0; n < good.size(); ++n) damaged.push_back(good.substr(0, n));
  std::mt19937 random(20240611);  // fixed: the same cases every run
  const char kBytes[] = "\"\\/*#(),|-0x9AZ \n\xC3\xFF";
  for (int i = 0; i < 600; ++i) {
    std::string s = good;
    for (int k = 0; k < 3; ++k) {
      // sizeof kBytes - 1 leaves out the literal's closing NUL. Bytes are replaced and not
      // inserted, so the length stays the same; the three picks may hit the same place.
      s[random() % s.size()] = kBytes[random() % (sizeof kBytes - 1)];
    }
    damaged.push_back(s);
  }
  // Either outcome is accepted, since a changed byte inside a string can leave a good script. What
  // counts is that the compiler returns and that a fault names its file.
  for (const std::string &s : damaged) {
    RcCompileResult r = CompileText(s);
    if (!r.ok) {
      EXPECT_EQ(r.error.compare(0, 5, "t.rc:"), 0) << r.error;
    }
  }
  // The same kind of input as the 10000 parentheses above, but with 300000 the limit on tokens is
  // hit before the one on nesting.
  EXPECT_EQ(CompileText(std::string(300000, '(')).error, "t.rc:1: too many tokens in one file");
}

}  // namespace
