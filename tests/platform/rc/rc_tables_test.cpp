// The tables qv_rc generated from data/shapes.rc at build time, linked into
// this program: they register themselves before main() and hold exactly
// what the script says.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>

#include "resource_table.h"
#include "test_files.h"

// Stands in for the window manager's registry. Plain zero-initialised data:
// registration runs during static initialisation, before any constructor
// of this file would.
static const QvResourceTable *g_registered[4];
// Goes on counting past the four slots, so it tells how many calls were made, not how many tables
// are stored.
static int g_registeredCount;

// The generated source calls this function, and the linker binds that call to this definition. The
// bounds check keeps surplus calls from writing past the array while they still show up in the
// count.
void QvRegisterResources(const QvResourceTable *table) {
  if (g_registeredCount < 4) g_registered[g_registeredCount] = table;
  ++g_registeredCount;
}

// Declared outside the unnamed namespace, where it would name a different object local to this
// file. The extern is needed because a const at namespace scope otherwise has internal linkage and
// would not refer to the generated table.
extern const QvResourceTable qv_resources_shapes;

namespace {

// Returns a pointer into the linked table, which lives as long as the program, or null for an
// unknown id. Callers assert on null before they use it.
const QvDialogTemplate *Dialog(int id) {
  for (size_t i = 0; i < qv_resources_shapes.dialogCount; ++i) {
    if (qv_resources_shapes.dialogs[i].id == id) return &qv_resources_shapes.dialogs[i];
  }
  return nullptr;
}

// Finds the first control with the id, and d must not be null. Several controls may share the id
// -1, so the tests reach those by index instead.
const QvControlTemplate *Control(const QvDialogTemplate *d, int id) {
  for (size_t i = 0; i < d->controlCount; ++i) {
    if (d->controls[i].id == id) return &d->controls[i];
  }
  return nullptr;
}

// Nothing in this file calls QvRegisterResources, so a count of 1 means that the generated code
// did so during static initialisation. The counts also back the fixed indexes into menus and icons
// used further down.
TEST(RcTables, RegisteredOnceBeforeMain) {
  ASSERT_EQ(g_registeredCount, 1);
  EXPECT_EQ(g_registered[0], &qv_resources_shapes);
  EXPECT_STREQ(qv_resources_shapes.sourceName, "shapes.rc");
  EXPECT_EQ(qv_resources_shapes.dialogCount, 3u);
  EXPECT_EQ(qv_resources_shapes.stringCount, 7u);
  EXPECT_EQ(qv_resources_shapes.menuCount, 1u);
  EXPECT_EQ(qv_resources_shapes.iconCount, 2u);
}

TEST(RcTables, AboutDialog) {
  const QvDialogTemplate *d = Dialog(103);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->caption, "About");
  EXPECT_STREQ(d->fontName, "System");
  EXPECT_EQ(d->fontPointSize, 8);
  // 0x00C00000 is WS_CAPTION, 0x00080000 WS_SYSMENU, and the low byte 0xC0 is DS_MODALFRAME 0x80
  // plus DS_SETFONT 0x40.
  EXPECT_EQ(d->style, 0x00C800C0u);  // DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_SETFONT
  EXPECT_EQ(d->x, 22);
  EXPECT_EQ(d->y, 17);
  EXPECT_EQ(d->cx, 230);
  EXPECT_EQ(d->cy, 75);
  ASSERT_EQ(d->controlCount, 3u);
  const QvControlTemplate &icon = d->controls[0];
  EXPECT_STREQ(icon.className, "STATIC");
  // An icon control refers to its icon by number, written as '#' and the id; 107 is the first icon
  // of the table.
  EXPECT_STREQ(icon.text, "#107");
  EXPECT_EQ(icon.id, 2);
  // 0x50000000, found in most control styles here, is WS_CHILD 0x40000000 plus WS_VISIBLE
  // 0x10000000. The 3 is SS_ICON.
  EXPECT_EQ(icon.style, 0x50000003u);
  EXPECT_EQ(icon.cx, 0);  // an icon static sizes itself
  const QvControlTemplate &text = d->controls[1];
  EXPECT_STREQ(text.text, "qvBurn Version 1.0");
  EXPECT_EQ(text.id, -1);
  EXPECT_EQ(text.style, 0x50000080u);  // SS_NOPREFIX, and no WS_GROUP with a style given
  const QvControlTemplate &ok = d->controls[2];
  EXPECT_STREQ(ok.className, "BUTTON");
  EXPECT_EQ(ok.id, 1);
  EXPECT_EQ(ok.style, 0x50030001u);  // BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP
}

TEST(RcTables, ProgrammerDialogShapes) {
  const QvDialogTemplate *d = Dialog(129);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->caption, "QV6150/6250/6260/6270 EPROM Programmer");
  EXPECT_STREQ(d->fontName, "MS Sans Serif");
  EXPECT_EQ(d->cx, 414);
  EXPECT_EQ(d->cy, 447);
  struct Want {
    int id;
    const char *className;
    uint32_t style;
    const char *text;
  };
  // The styles add up from a few bits: WS_BORDER 0x00800000, WS_VSCROLL 0x00200000, WS_GROUP
  // 0x00020000, WS_TABSTOP 0x00010000 and BS_PUSHLIKE 0x1000. So 0x50021009 is a visible child
  // that starts a group, looks like a push button and has type 9, BS_AUTORADIOBUTTON. "Hidden" is
  // 0x40000000 because it lacks WS_VISIBLE.
  const Want kWant[] = {
      {1014, "EDIT", 0x50810080, ""},  // ES_AUTOHSCROLL
      {1000, "BUTTON", 0x50000007, "Board Configurations"},
      {1105, "BUTTON", 0x50020009, "Yes"},  // automatic radio, group start
      {1106, "BUTTON", 0x50000009, "No"},
      {1108, "BUTTON", 0x50021009, "500 mA"},  // push-like radio, group start
      {1131, "COMBOBOX", 0x50210003, ""},      // drop-down list
      {1134, "COMBOBOX", 0x50210103, ""},      // sorted drop-down list
      {1003, "BUTTON", 0x50010003, "Sensor"},  // automatic check box
      {1004, "BUTTON", 0x50010003, "Video Decoder"},
      {1022, "BUTTON", 0x50011003, "Composite"},  // push-like check box
      {1019, "BUTTON", 0x50021009, "Sony MTS"},
      {1009, "EDIT", 0x50800080, ""},  // NOT WS_TABSTOP
      {1139, "BUTTON", 0x50010002, "Plain check"},
      {1140, "BUTTON", 0x50020004, "Plain radio"},
      {1135, "STATIC", 0x50020002, "Tuner:"},
      {1137, "STATIC", 0x40000000, "Hidden"},
      {1138, "LISTBOX", 0x50A00003, ""},
      {1118, "EDIT", 0x50810880, ""},  // read-only
      {1097, "BUTTON", 0x50010000, "QV6150 Default"},
      {3, "BUTTON", 0x50010001, "Read EPROM"},
      {1126, "BUTTON", 0x50010001, "Write EPROM"},
  };
  for (const Want &w : kWant) {
    SCOPED_TRACE(w.id);
    const QvControlTemplate *c = Control(d, w.id);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->className, w.className);
    // The hex value is added because gtest prints the two numbers in decimal, where single style
    // bits are hard to see.
    EXPECT_EQ(c->style, w.style) << std::hex << c->style;
    EXPECT_STREQ(c->text, w.text);
  }
  const QvControlTemplate *rule = Control(d, 1136);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->exStyle, 0x20000u);  // WS_EX_STATICEDGE
  EXPECT_EQ(rule->cx, 400);
  // UTF-8 text and the static without an id.
  const QvControlTemplate &centred = d->controls[22];
  // The literal is split where the next letter is a hex digit: without the breaks, \x9C would run
  // on into the C of "Centred" and \xAF into the c of "code".
  EXPECT_STREQ(centred.text,
               "\xE2\x80\x9C"
               "Centred"
               "\xE2\x80\x9D \xE2\x80\x93 \xC3\xBCn\xC3\xAF"
               "code");
  EXPECT_EQ(centred.id, -1);
  EXPECT_STREQ(d->controls[d->controlCount - 1].text, "ver  1.0.0212.0");
}

TEST(RcTables, DemoDialogExactly) {
  const QvDialogTemplate *d = Dialog(102);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->caption, "QV6200 Custom Property Demo");
  // Tests WS_SYSMENU alone before the full comparison, so that a failure of this bit gets a
  // message in words. The full value is WS_POPUP, WS_VISIBLE and WS_CAPTION plus 0xC0 for the
  // modal frame and font bits.
  EXPECT_EQ(d->style & 0x00080000u, 0u) << "no system menu";
  EXPECT_EQ(d->style, 0x90C000C0u);
  EXPECT_EQ(d->exStyle, 0x00040000u);  // WS_EX_APPWINDOW
  EXPECT_EQ(d->x, 0);
  EXPECT_EQ(d->cx, 293);
  EXPECT_EQ(d->cy, 206);
  // Stops the test on a mismatch, since the checks below index up to 36.
  ASSERT_EQ(d->controlCount, 37u);
  // Template order is tab order: the device address field comes first.
  EXPECT_EQ(d->controls[0].id, 1027);
  EXPECT_EQ(d->controls[36].id, 1035);
  struct Place {
    int index, id, x, y, cx, cy;
  };
  // Samples from the start, middle and end of the list: a control lost or moved would shift those
  // after it and show up as a wrong id.
  const Place kPlaces[] = {{0, 1027, 206, 37, 21, 14},  {15, 1, 152, 179, 50, 17},
                           {21, 1011, 79, 52, 40, 14},  {25, 1025, 54, 179, 80, 18},
                           {35, -1, 152, 61, 120, 108}, {36, 1035, 251, 86, 12, 12}};
  for (const Place &p : kPlaces) {
    SCOPED_TRACE(p.index);
    const QvControlTemplate &c = d->controls[p.index];
    EXPECT_EQ(c.id, p.id);
    EXPECT_EQ(c.x, p.x);
    EXPECT_EQ(c.y, p.y);
    EXPECT_EQ(c.cx, p.cx);
    EXPECT_EQ(c.cy, p.cy);
  }
  for (int id : {1011, 1012, 1030}) {
    SCOPED_TRACE(id);
    const QvControlTemplate *c = Control(d, id);
    ASSERT_NE(c, nullptr);
    // 0x58800080 is the usual 0x50000000 with WS_DISABLED 0x08000000, WS_BORDER and ES_AUTOHSCROLL
    // 0x80; the WS_TABSTOP bit 0x00010000 is absent.
    EXPECT_EQ(c->style, 0x58800080u);  // disabled, not a tab stop
  }
  EXPECT_EQ(Control(d, 1)->style, 0x50010001u);
}

TEST(RcTables, StringsMenuAndIcons) {
  const QvResourceTable &t = qv_resources_shapes;
  // Ids are kept as text so that both columns fit one array of strings; the loop turns the table's
  // number into text to compare. The break after \x9F keeps the following e from being read as a
  // hex digit.
  const char *const kWant[][2] = {
      {"103", "qvBurn"},
      {"106", "Hello World!"},
      {"109", "QVBURN"},
      {"200", "He said \"hi\"\tand left\n"},
      {"201",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x80\x93 5 \xE2\x82\xAC"},
      {"202", "joined text"},
      {"203", "back\\slash AB 100% ?"},
  };
  ASSERT_EQ(t.stringCount, sizeof(kWant) / sizeof(kWant[0]));
  for (size_t i = 0; i < t.stringCount; ++i) {
    EXPECT_EQ(std::to_string(t.strings[i].id), kWant[i][0]);
    EXPECT_STREQ(t.strings[i].text, kWant[i][1]);
  }

  ASSERT_EQ(t.menus[0].id, 109);
  // Entries 0 to 2 are the File popup, its item and its end; 3 to 6 are Help with an item, a
  // separator and its end.
  ASSERT_EQ(t.menus[0].itemCount, 7u);
  const QvMenuItemTemplate *m = t.menus[0].items;
  EXPECT_EQ(m[0].kind, QvMenuPopup);
  EXPECT_STREQ(m[0].text, "&File");
  EXPECT_EQ(m[1].kind, QvMenuItem);
  EXPECT_EQ(m[1].id, 105);
  EXPECT_EQ(m[2].kind, QvMenuEnd);
  EXPECT_STREQ(m[3].text, "&Help");
  EXPECT_STREQ(m[4].text, "&About ...");
  EXPECT_EQ(m[4].id, 104);
  EXPECT_EQ(m[5].kind, QvMenuSeparator);
  EXPECT_EQ(m[6].kind, QvMenuEnd);

  const std::string app = ReadFile(QV_TEST_ICON_DIR "/app.ico");
  const std::string small = ReadFile(QV_TEST_ICON_DIR "/small.ico");
  // With nothing in app, the comparison with the embedded bytes would prove nothing.
  ASSERT_FALSE(app.empty());
  ASSERT_EQ(t.icons[0].id, 107);
  // Built from pointer and size because icon data holds zero bytes, the first of them in the
  // header's reserved field, where a C string would end.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(t.icons[0].data), t.icons[0].size), app);
  ASSERT_EQ(t.icons[1].id, 108);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(t.icons[1].data), t.icons[1].size), small);
}

TEST(RcTables, NamesOfTheHeader) {
  const QvResourceTable &t = qv_resources_shapes;
  std::map<std::string, int> names;
  for (size_t i = 0; i < t.nameCount; ++i) names[t.names[i].name] = t.names[i].value;
  // Indexing a std::map inserts a missing name with value 0, which would fail here and also raise
  // the size checked at the end. Names expected to be absent are therefore looked up with count,
  // which inserts nothing.
  EXPECT_EQ(names["IDC_WRITE_EPROM"], 1126);
  EXPECT_EQ(names["IDC_READ_EPROM"], 3);
  EXPECT_EQ(names["IDC_STATIC"], -1);
  EXPECT_EQ(names["IDD_PROGRAMMER"], 129);
  EXPECT_EQ(names.count("_APS_NEXT_CONTROL_VALUE"), 0u);  // inside #ifdef APSTUDIO_INVOKED
  EXPECT_EQ(names.count("WS_CHILD"), 0u);                 // a system header's name
  EXPECT_EQ(names.size(), 41u);  // the ids of resource.h and IDC_STATIC, no more
}

}  // namespace
