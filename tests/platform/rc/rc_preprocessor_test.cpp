// The preprocessor: includes, macros, conditionals, comments, system
// headers and code pages, seen through the string tables they produce.
#include <gtest/gtest.h>
#include <string.h>

#include "rc_test_util.h"

namespace {

// Compiles short scripts held in memory and reads the preprocessor's work off the result,
// flattened into one string so that a case can state what it expects as plain text. Two tables of
// cases drive two loops: one compares the string table, the other the integer names left in
// r.script.names. The tests after them use scripts of their own for the include search and for the
// message about a system name used without its header. A case's header text enters the file map as
// resource.h only when it is not null.
struct PpCase {
  const char *what;
  const char *script;
  const char *header;  // "resource.h" beside the script, or null
  const char *want;    // the string table as "id=text;" pairs
};

// An #error in a branch that must be skipped turns a wrong choice of branch into a failed compile,
// which the loop's check of r.ok reports. Ids show how macros were evaluated: with A defined as B
// + 1 before B exists, id 3 can only come from expanding B at the point of use, 2 + 1. Likewise
// (0x10 | 1) gives 17.
const PpCase kPpCases[] = {
    {"define and use", "#define X 5\nSTRINGTABLE BEGIN X \"a\" END", nullptr, "5=a;"},
    {"names expand at use, as in C", "#define A B + 1\n#define B 2\nSTRINGTABLE BEGIN A \"a\" END",
     nullptr, "3=a;"},
    {"parenthesised and hex", "#define X (0x10 | 1)\nSTRINGTABLE BEGIN X \"a\" END", nullptr,
     "17=a;"},
    {"string macro", "#define T \"txt\"\nSTRINGTABLE BEGIN 1 T END", nullptr, "1=txt;"},
    {"empty macro", "#define NOTHING\nSTRINGTABLE BEGIN 1 NOTHING \"a\" END", nullptr, "1=a;"},
    {"undef", "#define X 1\n#undef X\n#ifdef X\n#error no\n#endif\nSTRINGTABLE BEGIN 2 \"a\" END",
     nullptr, "2=a;"},
    {"include resource.h", "#include \"resource.h\"\nSTRINGTABLE BEGIN IDS_A \"a\" END",
     "#define IDS_A 103\n", "103=a;"},
    {"ifdef, ifndef, else",
     "#ifdef NOPE\nSTRINGTABLE BEGIN 1 \"no\" END\n#else\nSTRINGTABLE BEGIN 1 \"yes\" END\n"
     "#endif\n#ifndef NOPE\nSTRINGTABLE BEGIN 2 \"yes\" END\n#endif",
     nullptr, "1=yes;2=yes;"},
    {"if defined, elif, nesting",
     "#define V 3\n#if defined(V) && V > 2\n#if 0\n#error inner\n#elif V == 3\n"
     "STRINGTABLE BEGIN 1 \"three\" END\n#else\n#error else\n#endif\n#elif 1\n#error elif\n"
     "#endif",
     nullptr, "1=three;"},
    {"C operators in #if",
     "#if (1 << 4) == 16 && -1 < 0 && !0 && (7 % 4 == 3) && (1 ? 2 : 0) == 2 && ~0 == -1\n"
     "STRINGTABLE BEGIN 1 \"ok\" END\n#endif\n#if UNDEFINED_NAME || defined UNDEFINED_NAME\n"
     "#error no\n#endif\n#if 0 && 1 / 0\n#endif",
     nullptr, "1=ok;"},
    {"APSTUDIO blocks hold anything",
     "#ifdef APSTUDIO_INVOKED\n1 TEXTINCLUDE\nBEGIN\n \"resource.h\\0\"\n \"unterminated\nEND\n"
     "#pragma unknown stuff\n#bogus directive\n'x'\n#endif\nSTRINGTABLE BEGIN 1 \"a\" END",
     nullptr, "1=a;"},
    {"IDC_STATIC guard without winres.h",
     "#include <windows.h>\n#include \"resource.h\"\nSTRINGTABLE BEGIN 9 \"a\" END\n"
     "1 DIALOGEX 0,0,1,1 BEGIN LTEXT \"s\", IDC_STATIC, 0,0,1,1 END",
     "#ifndef IDC_STATIC\n#define IDC_STATIC (-1)\n#endif\n", "9=a;"},
    {"quoted winres.h brings the names and IDC_STATIC",
     "#include \"winres.h\"\n#ifdef IDC_STATIC\nSTRINGTABLE BEGIN DS_SETFONT \"font\" END\n#endif",
     nullptr, "64=font;"},
    {"windows.h does not define IDC_STATIC",
     "#include <windows.h>\n#ifndef IDC_STATIC\nSTRINGTABLE BEGIN IDOK \"ok\" END\n#endif", nullptr,
     "1=ok;"},
    {"comments", "/* a\n block */ STRINGTABLE // line\nBEGIN /* inline */ 1 \"x // y\" END",
     nullptr, "1=x // y;"},
    {"line splices", "#define LONG 1 + \\\n 2\nSTRINGTABLE BEGIN LONG \"a\" END", nullptr, "3=a;"},
    {"CRLF and a byte order mark", "\xEF\xBB\xBFSTRINGTABLE\r\nBEGIN\r\n 1 \"a\"\r\nEND\r\n",
     nullptr, "1=a;"},
    {"a macro does not expand inside itself",
     "#define X X\n#ifdef X\nSTRINGTABLE BEGIN 1 \"a\" END\n#endif", nullptr, "1=a;"},
    {"pragma once and include guards",
     "#include \"resource.h\"\n#include \"resource.h\"\nSTRINGTABLE BEGIN N \"a\" END",
     "#pragma once\n#define N 4\n", "4=a;"},
    {"code page back to default",
     "#pragma code_page(65001)\nSTRINGTABLE BEGIN 1 \"é\" END\n#pragma code_page(DEFAULT)\n"
     "#pragma code_page(1252)\nSTRINGTABLE BEGIN 2 \"e\" END",
     nullptr, "1=é;2=e;"},
    {"#undef of a built-in name",
     "#include <windows.h>\n#undef WS_CHILD\n#ifndef WS_CHILD\nSTRINGTABLE BEGIN IDCANCEL \"g\" "
     "END\n"
     "#endif",
     nullptr, "2=g;"},
    {"a script's own definition wins over a built-in name",
     "#include <windows.h>\n#define IDOK 7\nSTRINGTABLE BEGIN IDOK \"ok\" END", nullptr, "7=ok;"},
    {"RC_INVOKED hides C declarations in shared headers",
     "#include \"resource.h\"\nSTRINGTABLE BEGIN RC_INVOKED \"a\" END",
     "#ifndef RC_INVOKED\nint f(void);\n#endif\n", "1=a;"},
    {"function-like macros may be defined", "#define F(x) x\nSTRINGTABLE BEGIN 1 \"a\" END",
     nullptr, "1=a;"},
};

// Keeps the order of s.strings and does not sort, so an expected text such as "1=yes;2=yes;" fixes
// the order of the entries as well as their content.
std::string Strings(const RcScript &s) {
  std::string out;
  for (const RcString &str : s.strings) out += std::to_string(str.id) + "=" + str.text + ";";
  return out;
}

// Each case gets a fresh file map, so one case's resource.h can't leak into the next. A compile
// that fails ends the whole loop, because ASSERT_TRUE returns from the test, while a wrong string
// table is reported and the loop goes on.
TEST(RcPreprocessor, Cases) {
  for (const PpCase &k : kPpCases) {
    SCOPED_TRACE(k.what);
    RcFiles files;
    if (k.header != nullptr) files["resource.h"] = k.header;
    RcCompileResult r = CompileText(k.script, files);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Strings(r.script), k.want);
  }
}

// The names the script driver may use: integer #defines of the files read,
// as "NAME=value;" in name order.
struct NamesCase {
  const char *what;
  const char *script;
  const char *header;  // "resource.h" beside the script, or null
  // An empty string here means that the script must compile and yet yield no names.
  const char *want;
};

// Values are worked out from the final definitions: BASE + 0x10 is 1000 + 16 = 1016, and WS_CHILD
// | 1 is 0x40000001, or 1073741825. LOW is written as a subtraction because 2147483648 on its own
// doesn't fit in an int. Macros that have no integer value, such as the division by zero or SELF,
// must be left out without failing the compile.
const NamesCase kNamesCases[] = {
    {"a header's ids", "#include \"resource.h\"\n", "#define IDC_B 1014\n#define IDC_A 3\n",
     "IDC_A=3;IDC_B=1014;"},
    {"the script's own too", "#define IDC_X 7\n", nullptr, "IDC_X=7;"},
    {"expressions, evaluated with the final definitions",
     "#define BASE 1000\n#define IDC_NEXT (BASE + 0x10)\n#define NEG (-1)\n", nullptr,
     "BASE=1000;IDC_NEXT=1016;NEG=-1;"},
    {"the most negative int", "#define LOW (-2147483647 - 1)\n", nullptr, "LOW=-2147483648;"},
    {"a built-in name inside", "#include <windows.h>\n#define MY_STYLE (WS_CHILD | 1)\n", nullptr,
     "MY_STYLE=1073741825;"},
    {"no guards, strings, function-likes or unknown names",
     "#ifndef GUARD_H\n#define GUARD_H\n#define TITLE \"qvBurn\"\n#define F(x) x\n"
     "#define LATER UNDEFINED_NAME\n#define DIV (1 / 0)\n#define SELF SELF\n#define OK 5\n#endif\n",
     nullptr, "OK=5;"},
    {"undefined again", "#define GONE 1\n#undef GONE\n#define KEPT 2\n", nullptr, "KEPT=2;"},
    {"redefined", "#define ID 1\n#undef ID\n#define ID 2\n", nullptr, "ID=2;"},
    {"a system header's names stay out", "#include <windows.h>\n#include \"winres.h\"\n", nullptr,
     ""},
    {"a skipped branch defines nothing", "#if 0\n#define NOT_HERE 1\n#endif\n", nullptr, ""},
};

TEST(RcPreprocessor, IntegerNamesForTheScriptDriver) {
  for (const NamesCase &k : kNamesCases) {
    SCOPED_TRACE(k.what);
    RcFiles files;
    if (k.header != nullptr) files["resource.h"] = k.header;
    RcCompileResult r = CompileText(k.script, files);
    ASSERT_TRUE(r.ok) << r.error;
    std::string names;
    // The loop adds no sorting of its own, so name order has to come from the compiler: the first
    // case defines IDC_B before IDC_A and expects IDC_A first.
    for (const auto &n : r.script.names) names += n.first + "=" + std::to_string(n.second) + ";";
    EXPECT_EQ(names, k.want);
  }
}

TEST(RcPreprocessor, IncludeSearchOrder) {
  // Beside the including file first, then beside the script, then -I.
  RcFiles files = {
      {"app/app.rc",
       "#include \"sub/a.h\"\n#include \"b.h\"\n#include \"c.h\"\n"
       "STRINGTABLE BEGIN A \"a\" B \"b\" C \"c\" END"},
      {"app/sub/a.h", "#include \"near.h\"\n#define A NEAR"},
      {"app/sub/near.h", "#define NEAR 1"},
      {"app/near.h", "#define NEAR 99"},
      {"app/b.h", "#define B 2"},
      {"inc/b.h", "#define B 98"},
      {"inc/c.h", "#define C 3"},
  };
  RcCompileResult r = CompileRc("app/app.rc", {"inc"}, MemoryReader(files));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Strings(r.script), "1=a;2=b;3=c;");
  // Files are listed in the order they are opened, so near.h comes straight after the a.h that
  // includes it and before b.h. The decoys must not appear.
  EXPECT_EQ(r.script.files, (std::vector<std::string>{"app/app.rc", "app/sub/a.h", "app/sub/near.h",
                                                      "app/b.h", "inc/c.h"}));
}

TEST(RcPreprocessor, SystemNamesNeedASystemInclude) {
  RcCompileResult r = CompileText(
      InDialog("LTEXT \"a\", 1, 0, 0, 1, 1, SS_NOPREFIX").substr(strlen("#include <windows.h>\n")));
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error, "t.rc:3: unknown name 'SS_NOPREFIX' (missing #include <windows.h>?)");
}

}  // namespace
