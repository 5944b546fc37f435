// Dialog statements: every control statement with its documented default
// style, the dialog's own style rules, fonts and positions.
#include <gtest/gtest.h>

#include "rc_controls.h"
#include "rc_test_util.h"

namespace {

// One control statement and the fields it must compile to. The style is compared as a whole value,
// so it includes the bits the compiler adds by itself.
struct ControlCase {
  const char *statement;
  // Expected in upper case: "button" and "Button" both become BUTTON, and the class number 0x81
  // becomes EDIT.
  const char *className;
  // A numeric resource reference in place of text is kept as '#' and the number, so ICON 107 gives
  // "#107". A statement that takes no text gives an empty string.
  const char *text;
  int id;
  uint32_t style;
  uint32_t exStyle;
  int x, y, cx, cy;
};

// Styles are built from WS_CHILD | WS_VISIBLE (0x50000000), the statement's own bits, then the
// style argument. For example, EDITTEXT with ES_AUTOHSCROLL | WS_DISABLED | NOT WS_TABSTOP:
// 0x50810000 gains 0x80 and 0x08000000 and loses 0x10000, which gives 0x58800080. The last rows
// cover number forms and limits: (1000 + 3) * 2 is 2006, 010 is octal 8, 0xFFFFFFFF becomes id -1,
// and coordinates reach both ends of a signed 16-bit value.
const ControlCase kControlCases[] = {
    {"LTEXT \"Vendor ID:\", 1013, 7, 8, 50, 9", "STATIC", "Vendor ID:", 1013, 0x50020000, 0, 7, 8,
     50, 9},
    {"RTEXT \"r\", 1, 1, 2, 3, 4", "STATIC", "r", 1, 0x50020002, 0, 1, 2, 3, 4},
    {"CTEXT \"c\", 1, 1, 2, 3, 4", "STATIC", "c", 1, 0x50020001, 0, 1, 2, 3, 4},
    // A style argument starts from a smaller base for some statements (as
    // windres writes them): LTEXT without WS_GROUP, radios without WS_TABSTOP,
    // COMBOBOX from nothing.
    {"LTEXT \"n\", -1, 1, 2, 3, 4, SS_NOPREFIX", "STATIC", "n", -1, 0x50000080, 0, 1, 2, 3, 4},
    {"RTEXT \"r\", 1, 1, 2, 3, 4, 0", "STATIC", "r", 1, 0x50000002, 0, 1, 2, 3, 4},
    {"STATE3 \"s\", 2, 1, 2, 3, 4, 0", "BUTTON", "s", 2, 0x50000005, 0, 1, 2, 3, 4},
    {"RADIOBUTTON \"r\", 2, 1, 2, 3, 4, WS_GROUP", "BUTTON", "r", 2, 0x50020004, 0, 1, 2, 3, 4},
    {"COMBOBOX 1, 1, 2, 3, 4, 0", "COMBOBOX", "", 1, 0x50000000, 0, 1, 2, 3, 4},
    {"CHECKBOX \"c\", 2, 1, 2, 3, 4, 0", "BUTTON", "c", 2, 0x50010002, 0, 1, 2, 3, 4},
    {"LISTBOX 5, 1, 2, 3, 4, 0", "LISTBOX", "", 5, 0x50800001, 0, 1, 2, 3, 4},
    {"EDITTEXT 1014, 60, 6, 40, 14", "EDIT", "", 1014, 0x50810000, 0, 60, 6, 40, 14},
    {"EDITTEXT 1014, 60, 6, 40, 14, ES_AUTOHSCROLL", "EDIT", "", 1014, 0x50810080, 0, 60, 6, 40,
     14},
    {"EDITTEXT 1011, 1, 2, 3, 4, ES_AUTOHSCROLL | WS_DISABLED | NOT WS_TABSTOP", "EDIT", "", 1011,
     0x58800080, 0, 1, 2, 3, 4},
    {"EDITTEXT 1118, 1, 2, 3, 4, ES_READONLY", "EDIT", "", 1118, 0x50810800, 0, 1, 2, 3, 4},
    {"PUSHBUTTON \"Select\", 1022, 235, 37, 28, 14", "BUTTON", "Select", 1022, 0x50010000, 0, 235,
     37, 28, 14},
    {"DEFPUSHBUTTON \"Exit\", IDOK, 152, 179, 50, 17", "BUTTON", "Exit", 1, 0x50010001, 0, 152, 179,
     50, 17},
    {"GROUPBOX \"GPIO\", -1, 7, 99, 127, 70", "BUTTON", "GPIO", -1, 0x50000007, 0, 7, 99, 127, 70},
    {"CHECKBOX \"c\", 2, 1, 2, 3, 4", "BUTTON", "c", 2, 0x50010002, 0, 1, 2, 3, 4},
    {"AUTOCHECKBOX \"Sensor\", 1003, 1, 2, 3, 4", "BUTTON", "Sensor", 1003, 0x50010003, 0, 1, 2, 3,
     4},
    {"STATE3 \"s\", 2, 1, 2, 3, 4", "BUTTON", "s", 2, 0x50010005, 0, 1, 2, 3, 4},
    {"AUTO3STATE \"s\", 2, 1, 2, 3, 4", "BUTTON", "s", 2, 0x50010006, 0, 1, 2, 3, 4},
    {"RADIOBUTTON \"r\", 2, 1, 2, 3, 4", "BUTTON", "r", 2, 0x50010004, 0, 1, 2, 3, 4},
    {"AUTORADIOBUTTON \"Yes\", 1105, 1, 2, 3, 4, WS_GROUP", "BUTTON", "Yes", 1105, 0x50020009, 0, 1,
     2, 3, 4},
    {"AUTORADIOBUTTON \"MTS\", 1019, 1, 2, 3, 4, BS_PUSHLIKE", "BUTTON", "MTS", 1019, 0x50001009, 0,
     1, 2, 3, 4},
    {"CONTROL \"Composite\", 1022, \"Button\", BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP, 1, 2, "
     "3, 4",
     "BUTTON", "Composite", 1022, 0x50011003, 0, 1, 2, 3, 4},
    {"CONTROL \"500 mA\", 1108, \"button\", BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_GROUP, 1, 2, 3, "
     "4",
     "BUTTON", "500 mA", 1108, 0x50021009, 0, 1, 2, 3, 4},
    {"CONTROL \"\", 7, 0x81, ES_LEFT, 1, 2, 3, 4", "EDIT", "", 7, 0x50000000, 0, 1, 2, 3, 4},
    {"CONTROL \"t\", 8, \"msctls_updown32\", 0, 1, 2, 3, 4, WS_EX_CLIENTEDGE", "MSCTLS_UPDOWN32",
     "t", 8, 0x50000000, 0x200, 1, 2, 3, 4},
    {"CONTROL \"\", 9, \"Static\", SS_ETCHEDHORZ | NOT WS_VISIBLE, 7, 222, 400, 1", "STATIC", "", 9,
     0x40000010, 0, 7, 222, 400, 1},
    {"CONTROL 107, 5, \"Static\", SS_ICON, 1, 2, 3, 4", "STATIC", "#107", 5, 0x50000003, 0, 1, 2, 3,
     4},
    {"COMBOBOX 1131, 1, 2, 3, 4", "COMBOBOX", "", 1131, 0x50010001, 0, 1, 2, 3, 4},
    {"COMBOBOX 1131, 1, 2, 3, 4, CBS_DROPDOWNLIST | WS_VSCROLL", "COMBOBOX", "", 1131, 0x50200003,
     0, 1, 2, 3, 4},
    {"COMBOBOX 1134, 1, 2, 3, 4, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP", "COMBOBOX",
     "", 1134, 0x50210103, 0, 1, 2, 3, 4},
    {"LISTBOX 5, 1, 2, 3, 4", "LISTBOX", "", 5, 0x50800001, 0, 1, 2, 3, 4},
    {"SCROLLBAR 5, 1, 2, 3, 4, SBS_VERT", "SCROLLBAR", "", 5, 0x50000001, 0, 1, 2, 3, 4},
    {"ICON 107, 2, 14, 9", "STATIC", "#107", 2, 0x50000003, 0, 14, 9, 0, 0},
    // An icon static's size is ignored: it sizes itself to the icon.
    {"ICON \"APPICON\", 2, 14, 9, 16, 16", "STATIC", "APPICON", 2, 0x50000003, 0, 14, 9, 0, 0},
    {"ICON 107, -1, 1, 2, 3, 4, SS_CENTERIMAGE, WS_EX_STATICEDGE", "STATIC", "#107", -1, 0x50000203,
     0x20000, 1, 2, 0, 0},
    {"LTEXT \"h\", 9, 1, 2, 3, 4, NOT WS_VISIBLE | NOT WS_GROUP", "STATIC", "h", 9, 0x40000000, 0,
     1, 2, 3, 4},
    // NOT applies in order: a later plain term sets the bit again.
    {"LTEXT \"h\", 9, 1, 2, 3, 4, NOT WS_VISIBLE | WS_VISIBLE", "STATIC", "h", 9, 0x50000000, 0, 1,
     2, 3, 4},
    {"LTEXT \"e\", 9, 1, 2, 3, 4, 0, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE", "STATIC", "e", 9,
     0x50000000, 0x20200, 1, 2, 3, 4},
    {"PUSHBUTTON \"p\", 9, 1, 2, 3, 4, WS_DISABLED, 0, 77", "BUTTON", "p", 9, 0x58010000, 0, 1, 2,
     3, 4},
    {"LTEXT \"x\", (1000 + 3) * 2, (10+2)*2, -5, 0x10, 010", "STATIC", "x", 2006, 0x50020000, 0, 24,
     -5, 16, 8},
    {"EDITTEXT 0xFFFFFFFF, -32768, 32767, 0, 0", "EDIT", "", -1, 0x50810000, 0, -32768, 32767, 0,
     0},
};

TEST(RcControls, StatementsGiveDocumentedClassStyleAndPlace) {
  for (const ControlCase &k : kControlCases) {
    SCOPED_TRACE(k.statement);
    // Each row is compiled in a dialog of its own, so no statement can lean on the one before it.
    RcCompileResult r = CompileText(InDialog(k.statement));
    ASSERT_TRUE(r.ok) << r.error;
    // The sizes are fatal checks because the lines after them index into both vectors.
    ASSERT_EQ(r.script.dialogs.size(), 1u);
    ASSERT_EQ(r.script.dialogs[0].controls.size(), 1u);
    const RcControl &c = r.script.dialogs[0].controls[0];
    EXPECT_EQ(c.className, k.className);
    EXPECT_EQ(c.text, k.text);
    EXPECT_EQ(c.id, k.id);
    EXPECT_EQ(c.style, k.style) << std::hex << c.style;
    EXPECT_EQ(c.exStyle, k.exStyle) << std::hex << c.exStyle;
    EXPECT_EQ(c.x, k.x);
    EXPECT_EQ(c.y, k.y);
    EXPECT_EQ(c.cx, k.cx);
    EXPECT_EQ(c.cy, k.cy);
  }
}

// Checks the rules that the compiler's table of statements has to keep, so that a new row which
// breaks one fails here and not as a wrong style in some dialog.
TEST(RcControls, KindTableIsWellFormed) {
  for (size_t i = 0; i < kRcControlKindCount; ++i) {
    const RcControlKind &k = kRcControlKinds[i];
    SCOPED_TRACE(k.keyword);
    // Compares addresses: if two rows had the same keyword, the lookup could return only one of
    // them and the other would fail.
    EXPECT_EQ(FindRcControlKind(k.keyword), &k) << "keywords are unique";
    // Only the generic form lacks a fixed class, because there the class is an argument of the
    // statement.
    EXPECT_EQ(k.className == nullptr, k.form == RcControlForm::Generic);
    EXPECT_EQ((k.defaultStyle | k.explicitBase) & 0x50000000u, 0u)
        << "WS_CHILD | WS_VISIBLE are added, not listed";
    // As a subset, the base can only drop default bits before the style argument is added.
    // RADIOBUTTON shows it: its default has 0x10004 and its base 0x4, and 0x4 & ~0x10004 is 0.
    EXPECT_EQ(k.explicitBase & ~k.defaultStyle, 0u) << "the base is part of the default";
  }
}

// The ids 3, 1, 2 are in neither ascending nor descending order, so sorting by id would be
// noticed. Windows takes the tab order and the extent of groups from the order in the template.
TEST(RcControls, ControlsKeepTemplateOrder) {
  RcCompileResult r = CompileText(InDialog(
      "EDITTEXT 3, 1, 1, 1, 1\nLTEXT \"a\", 1, 1, 1, 1, 1\nPUSHBUTTON \"b\", 2, 1, 1, 1, 1"));
  ASSERT_TRUE(r.ok) << r.error;
  const std::vector<RcControl> &c = r.script.dialogs[0].controls;
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].id, 3);
  EXPECT_EQ(c[1].id, 1);
  EXPECT_EQ(c[2].id, 2);
}

// Header statements and the dialog fields they must give. Empty strings and a point size of 0
// stand for a caption or font that was not set.
struct DialogCase {
  const char *header;  // between the DIALOG(EX) line and BEGIN
  uint32_t style;
  uint32_t exStyle;
  const char *caption;
  const char *font;
  int pointSize;
};

// The default 0x80880000 is WS_POPUP | WS_BORDER | WS_SYSMENU. CAPTION adds WS_CAPTION
// (0x00C00000), giving 0x80C80000, and FONT adds DS_SETFONT (0x40). The caption's bits survive a
// later STYLE, so CAPTION and then STYLE WS_POPUP give 0x80C00000. An explicit STYLE starts from
// 0, so NOT WS_SYSMENU alone leaves 0. MENU, CLASS, LANGUAGE, VERSION and CHARACTERISTICS are
// accepted and leave the style as it was.
const DialogCase kDialogCases[] = {
    // The default style, and the bits CAPTION and FONT add wherever they stand.
    {"", 0x80880000, 0, "", "", 0},
    {"CAPTION \"About\"", 0x80C80000, 0, "About", "", 0},
    {"FONT 8, \"MS Sans Serif\"", 0x80880040, 0, "", "MS Sans Serif", 8},
    // An explicit STYLE replaces the default; a second one adds to the first.
    {"STYLE WS_POPUP | WS_CAPTION", 0x80C00000, 0, "", "", 0},
    {"CAPTION \"x\"\nSTYLE WS_POPUP", 0x80C00000, 0, "x", "", 0},
    {"STYLE NOT WS_SYSMENU", 0, 0, "", "", 0},
    {"STYLE WS_POPUP\nSTYLE WS_VISIBLE", 0x90000000, 0, "", "", 0},
    // The demo dialog: no system menu, its own taskbar button.
    {"STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION\n"
     "EXSTYLE WS_EX_APPWINDOW\nCAPTION \"QV6200 Custom Property Demo\"\n"
     "FONT 8, \"MS Sans Serif\"",
     0x90C000C0, 0x40000, "QV6200 Custom Property Demo", "MS Sans Serif", 8},
    {"STYLE DS_MODALFRAME | WS_CAPTION | WS_SYSMENU\nFONT 8, \"MS Shell Dlg\", 400, 0, 0x1",
     0x00C800C0, 0, "", "MS Shell Dlg", 8},
    {"MENU 109\nCLASS \"MyDialog\"\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\nVERSION 3\n"
     "CHARACTERISTICS 7",
     0x80880000, 0, "", "", 0},
};

TEST(RcDialogs, StyleCaptionAndFontRules) {
  for (const DialogCase &k : kDialogCases) {
    SCOPED_TRACE(k.header);
    // The id and the four numbers are the same for all rows, so the checks below can state them
    // outright. An empty header just leaves a blank line.
    RcCompileResult r = CompileText(std::string("#include <windows.h>\n7 DIALOGEX 1, 2, 30, 40\n") +
                                    k.header + "\nBEGIN\nEND\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.script.dialogs.size(), 1u);
    const RcDialog &d = r.script.dialogs[0];
    EXPECT_EQ(d.id, 7);
    EXPECT_EQ(d.style, k.style) << std::hex << d.style;
    EXPECT_EQ(d.exStyle, k.exStyle);
    EXPECT_EQ(d.caption, k.caption);
    EXPECT_EQ(d.fontName, k.font);
    EXPECT_EQ(d.fontPointSize, k.pointSize);
    EXPECT_EQ(d.x, 1);
    EXPECT_EQ(d.y, 2);
    EXPECT_EQ(d.cx, 30);
    EXPECT_EQ(d.cy, 40);
    EXPECT_TRUE(d.controls.empty());
  }
}

TEST(RcDialogs, HeaderFormsAndBraces) {
  // The older DIALOG form with a memory flag and braces, and DIALOGEX with two flags and a help
  // id, must both be read.
  const char *const kScripts[] = {
      "#include <windows.h>\n5 DIALOG DISCARDABLE 1, 2, 3, 4\nFONT 8, \"System\"\n{\n"
      "LTEXT \"a\", 1, 1, 1, 1, 1\n}\n",
      "#include <windows.h>\n5 DIALOGEX MOVEABLE PURE 1, 2, 3, 4, 99\n"
      "BEGIN\nLTEXT \"a\", 1, 1, 1, 1, 1\nEND\n",
  };
  for (const char *s : kScripts) {
    SCOPED_TRACE(s);
    RcCompileResult r = CompileText(s);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.script.dialogs.size(), 1u);
    EXPECT_EQ(r.script.dialogs[0].id, 5);
    // The height is the last of the four numbers in both scripts. Getting 4 shows that neither the
    // flags before them nor the 99 after them was taken for a size.
    EXPECT_EQ(r.script.dialogs[0].cy, 4);
    ASSERT_EQ(r.script.dialogs[0].controls.size(), 1u);
  }
}

}  // namespace
