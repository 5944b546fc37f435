// String tables, menus, icons, skipped resources, the built-in names and
// the emitter's helpers.
#include <gtest/gtest.h>

#include <set>

#include "ico_writer.h"
#include "rc_constants.h"
#include "rc_emit.h"
#include "rc_test_util.h"

namespace {

// Checks what the compiler stores for each kind of resource by compiling short scripts from memory
// and reading the strings, menus, icons and notes of the result. The icon checker, the table of
// built-in names and the emitter's helpers are called directly, without a script. Cases that
// differ only in their data sit in tables and run in one loop under SCOPED_TRACE, which names the
// case that failed. The tests share no changing state, so they can run in any order.
struct StringCase {
  const char *source;  // one STRINGTABLE entry's string, as written
  const char *text;    // its bytes
};

// The sources are C++ literals holding resource script text, so each backslash and quote is
// escaped once more than the compiler sees it. In the \x41BC case the escape takes 41, which is
// 'A', and leaves BC as plain letters; in \1012 it takes 101, octal for 'A', and leaves the 2. A
// doubled quote inside a string stands for one quote.
const StringCase kStringCases[] = {
    {"\"plain\"", "plain"},
    {"\"He said \"\"hi\"\"\"", "He said \"hi\""},
    {"\"tab\\tnl\\ncr\\r\"", "tab\tnl\ncr\r"},
    {"\"\\a\\b\\f\\v\"", "\a\b\f\v"},
    {"\"back\\\\slash \\\"q\\\"\"", "back\\slash \"q\""},
    {"\"\\x41BC\"", "ABC"},  // at most two hex digits, as windres reads them
    {"\"\\1012\"", "A2"},    // at most three octal digits
    {"\"\\x4\"", "\x04"},
    {"\"joined \" \"text\"", "joined text"},
    {"L\"wide\"", "wide"},
    {"\"Grüße – 5 €\"", "Grüße – 5 €"},
    {"\"50%% // not a comment /* nor this */\"", "50%% // not a comment /* nor this */"},
    {"\"\"", ""},
};

TEST(RcStrings, EscapesQuotesAndUtf8) {
  for (const StringCase &k : kStringCases) {
    SCOPED_TRACE(k.source);
    // Code page 65001 is UTF-8, which the entry with non-ASCII text needs for its bytes to be read
    // as written.
    RcCompileResult r = CompileText(
        std::string("#pragma code_page(65001)\nSTRINGTABLE\nBEGIN\n 7 ") + k.source + "\nEND\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.script.strings.size(), 1u);
    EXPECT_EQ(r.script.strings[0].id, 7);
    EXPECT_EQ(r.script.strings[0].text, k.text);
  }
}

// The comma between id and text is optional, and braces may replace BEGIN and END. Entries of both
// tables land in one list in script order, not by id: 103, 109, then 106.
TEST(RcStrings, TableFormsAndOrder) {
  RcCompileResult r = CompileText(
      "#define IDS_TITLE 103\n"
      "STRINGTABLE DISCARDABLE\nLANGUAGE 9, 1\nBEGIN\n IDS_TITLE, \"qvBurn\"\n 109 "
      "\"QVBURN\"\nEND\n"
      "STRINGTABLE { 106 \"Hello World!\" }\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.script.strings.size(), 3u);
  EXPECT_EQ(r.script.strings[0].id, 103);
  EXPECT_EQ(r.script.strings[0].text, "qvBurn");
  EXPECT_EQ(r.script.strings[1].id, 109);
  EXPECT_EQ(r.script.strings[2].text, "Hello World!");
}

// A popup becomes an opening entry, its items and a QvMenuEnd, so nesting is carried by matching
// the ends. "More" is the last thing inside "&Help", hence two ends in a row: the first closes
// "More", the second "&Help". "Top" belongs to no popup and has no end after it.
TEST(RcMenus, PopupsItemsAndSeparatorsFlattenInOrder) {
  RcCompileResult r = CompileText(
      "109 MENU DISCARDABLE\nBEGIN\n"
      " POPUP \"&File\"\n BEGIN\n  MENUITEM \"E&xit\", 105\n END\n"
      " POPUP \"&Help\"\n BEGIN\n  MENUITEM \"&About ...\", 104\n  MENUITEM SEPARATOR\n"
      "  POPUP \"More\" { MENUITEM \"Deep\", 7 }\n END\n"
      " MENUITEM \"Top\", 3\nEND\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.script.menus.size(), 1u);
  const RcMenu &m = r.script.menus[0];
  EXPECT_EQ(m.id, 109);
  const RcMenuItem kWant[] = {
      {QvMenuPopup, "&File", 0}, {QvMenuItem, "E&xit", 105},      {QvMenuEnd, "", 0},
      {QvMenuPopup, "&Help", 0}, {QvMenuItem, "&About ...", 104}, {QvMenuSeparator, "", 0},
      {QvMenuPopup, "More", 0},  {QvMenuItem, "Deep", 7},         {QvMenuEnd, "", 0},
      {QvMenuEnd, "", 0},        {QvMenuItem, "Top", 3},
  };
  // Must stop the test on a mismatch, since the loop indexes kWant by the size of m.items.
  ASSERT_EQ(m.items.size(), sizeof(kWant) / sizeof(kWant[0]));
  for (size_t i = 0; i < m.items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m.items[i].kind, kWant[i].kind);
    EXPECT_EQ(m.items[i].text, kWant[i].text);
    EXPECT_EQ(m.items[i].id, kWant[i].id);
  }
}

TEST(RcIcons, EmbedsTheFileFoundBesideTheScriptOrInIncludeDirs) {
  const std::string two = MakeIco({{32, 1}, {16, 2}}), one = MakeIco({{16, 3}});
  RcFiles files = {{"res/app.ico", two}, {"inc/small.ico", one}};
  files["res/app.rc"] = "107 ICON \"app.ico\"\n108 ICON DISCARDABLE \"small.ico\"\n";
  RcCompileResult r = CompileRc("res/app.rc", {"inc"}, MemoryReader(files));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.script.icons.size(), 2u);
  EXPECT_EQ(r.script.icons[0].id, 107);
  EXPECT_EQ(r.script.icons[0].data, two);
  EXPECT_EQ(r.script.icons[1].id, 108);
  EXPECT_EQ(r.script.icons[1].data, one);
  // Icons count as files read, next to the script itself, each under the path where it was found.
  EXPECT_EQ(r.script.files,
            (std::vector<std::string>{"res/app.rc", "res/app.ico", "inc/small.ico"}));
}

struct IcoCase {
  const char *what;
  size_t at;  // where to patch a valid two-image file
  int width;  // bytes patched, little-endian
  uint32_t value;
  const char *error;
};

// The header is 6 bytes; directory entries of 16 bytes follow, with the
// image's size at +8 and its offset at +12.
const IcoCase kIcoCases[] = {
    {"reserved field", 0, 2, 1, "reserved header field is not 0"},
    {"cursor type", 2, 2, 2, "not an icon (type is not 1)"},
    {"no images", 4, 2, 0, "holds no image"},
    {"directory past the end", 4, 2, 0x1000, "image directory runs past the end"},
    {"empty image", 6 + 8, 4, 0, "image 1 is empty"},
    {"image inside the directory", 6 + 12, 4, 8, "image 1 lies outside the file"},
    {"image beyond the file", 6 + 16 + 12, 4, 0x7F000000, "image 2 lies outside the file"},
    {"image running past the end", 6 + 16 + 8, 4, 0xFFFFFFFF, "image 2 lies outside the file"},
};

TEST(RcIcons, CheckRejectsImplausibleFiles) {
  const std::string good = MakeIco({{32, 1}, {16, 2}});
  EXPECT_EQ(CheckIcoFile(good), "");
  for (const IcoCase &k : kIcoCases) {
    SCOPED_TRACE(k.what);
    std::string bad = good;
    // Writes the low byte first: 0x1000 with a width of 2 becomes the bytes 00 10. That count of
    // 4096 entries would need 65536 bytes of directory. The size 0xFFFFFFFF is there for the sum
    // of offset and size, which wraps round in 32 bits and would then look small.
    for (int i = 0; i < k.width; ++i) bad[k.at + i] = static_cast<char>(k.value >> (8 * i));
    EXPECT_EQ(CheckIcoFile(bad), k.error);
  }
  // Five bytes is the longest input still shorter than the 6-byte header. The next check drops a
  // single byte, the smallest cut that leaves the last image incomplete.
  EXPECT_EQ(CheckIcoFile(good.substr(0, 5)), "too short for an icon header");
  EXPECT_EQ(CheckIcoFile(good.substr(0, good.size() - 1)), "image 2 lies outside the file");
}

// Skipping must not fail the compile, and it must stop at the right END: VERSIONINFO holds a
// nested block, and the string table after all five resources has to come through intact. The
// manifest line, whose name and type are both plain identifiers, counts as user-defined.
TEST(RcSkipped, WellFormedForeignResourcesAreSkippedWithANote) {
  RcCompileResult r = CompileText(
      "#include <windows.h>\n"
      "1 ACCELERATORS\nBEGIN\n \"?\", 104, ASCII, ALT\nEND\n"
      "1 VERSIONINFO\n FILEVERSION 1,0,0,1\n FILEFLAGSMASK 0x3fL\nBEGIN\n BLOCK \"x\"\n BEGIN\n"
      "  VALUE \"a\", \"b\"\n END\nEND\n"
      "2 BITMAP \"logo.bmp\"\n"
      "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"app.manifest\"\n"
      "3 RCDATA { 1, 2, \"three\" }\n"
      "STRINGTABLE BEGIN 1 \"still here\" END\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.script.notes.size(), 5u);
  EXPECT_EQ(r.script.notes[0],
            "t.rc:2: note: skipped ACCELERATORS resource (not used on this platform)");
  EXPECT_NE(r.script.notes[1].find("t.rc:6: note: skipped VERSIONINFO"), std::string::npos);
  EXPECT_NE(r.script.notes[3].find("skipped user-defined resource"), std::string::npos);
  ASSERT_EQ(r.script.strings.size(), 1u);
  EXPECT_EQ(r.script.strings[0].text, "still here");
}

TEST(RcConstants, NamesAreUniqueAndCompositesAgree) {
  std::set<std::string> names;
  for (size_t i = 0; i < kRcConstantCount; ++i) {
    EXPECT_TRUE(names.insert(kRcConstants[i].name).second) << kRcConstants[i].name;
  }
  // Uses EXPECT_NE because gtest's ASSERT macros can't be used in a function that returns a value.
  // A missing name therefore yields -12345 instead of a null access; -1 would not do, as it is the
  // right value of IDC_STATIC.
  auto v = [](const char *name) {
    const RcConstant *k = FindRcConstant(name);
    EXPECT_NE(k, nullptr) << name;
    return k == nullptr ? -12345 : k->value;
  };
  EXPECT_EQ(v("WS_OVERLAPPEDWINDOW"), v("WS_OVERLAPPED") | v("WS_CAPTION") | v("WS_SYSMENU") |
                                          v("WS_THICKFRAME") | v("WS_MINIMIZEBOX") |
                                          v("WS_MAXIMIZEBOX"));
  EXPECT_EQ(v("WS_POPUPWINDOW"), v("WS_POPUP") | v("WS_BORDER") | v("WS_SYSMENU"));
  EXPECT_EQ(v("WS_CAPTION"), v("WS_BORDER") | v("WS_DLGFRAME"));
  EXPECT_EQ(v("WS_EX_OVERLAPPEDWINDOW"), v("WS_EX_WINDOWEDGE") | v("WS_EX_CLIENTEDGE"));
  EXPECT_EQ(v("WS_EX_PALETTEWINDOW"),
            v("WS_EX_WINDOWEDGE") | v("WS_EX_TOOLWINDOW") | v("WS_EX_TOPMOST"));
  EXPECT_EQ(v("DS_SHELLFONT"), v("DS_SETFONT") | v("DS_FIXEDSYS"));
  EXPECT_EQ(v("LBS_STANDARD"), v("LBS_NOTIFY") | v("LBS_SORT") | v("WS_VSCROLL") | v("WS_BORDER"));
  EXPECT_EQ(v("IDC_STATIC"), -1);
  // The values the compiler's own defaults use.
  EXPECT_EQ(v("WS_CHILD"), rcw::kWsChild);
  EXPECT_EQ(v("WS_TABSTOP"), rcw::kWsTabStop);
  EXPECT_EQ(v("BS_AUTORADIOBUTTON"), rcw::kBsAutoRadioButton);
  EXPECT_EQ(v("DS_SETFONT"), rcw::kDsSetFont);
}

TEST(RcEmit, LiteralsAndSymbols) {
  EXPECT_EQ(RcCppLiteral("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(RcCppLiteral("?\?=\n\x01"
                         "7"),
            "\"\\?\\?=\\012\\0017\"");
  // Bytes above 127 are written one by one in octal: 0xC3 is 303 and 0xA9 is 251.
  EXPECT_EQ(RcCppLiteral("\xC3\xA9"), "\"\\303\\251\"");
  EXPECT_EQ(RcDefaultSymbol("/src/eprom/dialog/qvBurn.rc"), "qv_resources_qvBurn");
  // Only the last extension goes; the other characters that can't stand in an identifier become
  // underscores. The prefix makes a name that starts with a digit usable.
  EXPECT_EQ(RcDefaultSymbol("9-lives.v2.rc"), "qv_resources_9_lives_v2");
}

}  // namespace
