// Dialog 129 as the resource compiler builds it from qvBurn.rc: every control
// with its caption, and the styles the dialog's behaviour rests on (automatic
// boxes and radios, the radio groups, push-like buttons, the sorted tuner
// box, the read-only size edits, the two default buttons). The end-to-end
// cases cannot see styles; a lost WS_GROUP or CBS_SORT shows up here.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "resource_table.h"

// The window manager's registration hook: this test reads the table directly.
void QvRegisterResources(const QvResourceTable *) {}

extern const QvResourceTable qv_resources_qvBurn;

namespace {

enum Kind {
  Label,         // left-aligned static
  Edit,          // bordered, scrolls horizontally
  ReadOnlyEdit,  // the same, read-only
  Check,         // automatic check box
  PushCheck,     // automatic check box, push-like
  Radio,         // automatic radio button
  PushRadio,     // automatic radio button, push-like
  Group,         // group box
  Push,          // push button
  DefPush,       // default push button
  Combo,         // drop-down list, rows in table order
  SortedCombo,   // drop-down list, sorted
};

struct Want {
  int id;
  Kind kind;
  const char *caption;
};

// Every control but the version text, in the order of the dialog's tables.
const Want kControls[] = {
    {1013, Label, "Vendor ID:"},
    {1014, Edit, ""},
    {1015, Label, "Product ID:"},
    {1016, Edit, ""},
    {1085, Label, "Vendor String:"},
    {1088, Edit, ""},
    {1086, Label, "Product String:"},
    {1089, Edit, ""},
    {1087, Label, "Serial Number:"},
    {1090, Edit, ""},

    {1000, Group, "Board Configurations"},
    {1104, Label, "Self Power Capable:"},
    {1105, Radio, "Yes"},
    {1106, Radio, "No"},
    {1101, Label, "Remote Wakeup Capable:"},
    {1102, Radio, "Yes"},
    {1103, Radio, "No"},
    {1107, Label, "USB Max Power:"},
    {1108, PushRadio, "500 mA"},
    {1109, PushRadio, "400 mA"},
    {1110, PushRadio, "300 mA"},
    {1111, PushRadio, "200 mA"},
    {1200, Label, "USB Audio:"},
    {1131, Combo, ""},
    {1132, Label, "Ext Audio:"},
    {1133, Combo, ""},
    {1002, Label, "Devices:"},
    {1003, Check, "Sensor"},
    {1004, Check, "Video Decoder"},
    {1022, PushCheck, "Composite"},
    {1023, PushCheck, "S-Video"},
    {1005, Check, "TV Tuner"},
    {1134, SortedCombo, ""},
    {1006, Check, "Audio Decoder"},
    {1019, PushRadio, "Sony MTS"},
    {1020, PushRadio, "Sony EIA-J"},
    {1021, PushRadio, "Others"},
    {1007, Check, "Oem 0, 1, 2, 3"},
    {1010, Label, "I2C:"},
    {1009, Edit, ""},
    {1024, Edit, ""},
    {1025, Edit, ""},
    {1026, Edit, ""},
    {1012, Label, "Type:"},
    {1011, Edit, ""},
    {1027, Edit, ""},
    {1028, Edit, ""},
    {1029, Edit, ""},

    {1001, Group, "Driver Configurations"},
    {1034, Check, "Decoder 704x480/576 Enabled"},
    {1030, Check, "Strict I2C Access Enabled"},
    {1031, Check, "Square Pixel Mode Enabled"},
    {1037, Check, "Sensor 640x480 Enabled (USB 1.x)"},
    {1033, Check, "Auto Fixup Video Standard Enabled"},
    {1035, Check, "Driver Controls End-of-TV-Tuning"},
    {1032, Check, "Blackout Screen during Video Switching"},
    {1036, Check, "Preset TV Channel State during Setup"},

    {1038, Group, "Driver Defaults"},
    {1045, Label, "Brightness (00 - ff):"},
    {1046, Edit, ""},
    {1040, Label, "Contrast (00 - 3f):"},
    {1047, Edit, ""},
    {1041, Label, "Hue (00 - 7f):"},
    {1048, Edit, ""},
    {1042, Label, "Saturation (00 - 3f):"},
    {1049, Edit, ""},
    {1043, Label, "Sharpness (00 - 0f):"},
    {1050, Edit, ""},
    {1044, Label, "Gamma (00 - 3f):"},
    {1051, Edit, ""},
    {1053, Label, "Line Frequency:"},
    {1059, Edit, ""},
    {1092, Label, "0=60Hz, 1=50Hz"},
    {1054, Label, "Video Standard:"},
    {1060, Edit, ""},
    {1093, Label, "1=NTSC_M, 10=PAL_B"},
    {1055, Label, "Deinterlace:"},
    {1061, Edit, ""},
    {1094, Label, "1=Weave, 2=Bob"},
    {1056, Label, "Image Mask:"},
    {1062, Edit, ""},
    {1095, Label, "# of Lines to Mask out"},
    {1057, Label, "Mask Color:"},
    {1063, Edit, ""},
    {1096, Label, "0=Gray, 1=Black"},

    {1058, Group, "RGB Gains and Dead Pixels - For Sensor Only"},
    {1064, Label, "Florescent:"},
    {1065, Label, "Incandescent:"},
    {1066, Label, "Day Light:"},
    {1067, Label, "R:"},
    {1068, Label, "R:"},
    {1069, Label, "R:"},
    {1073, Label, "G:"},
    {1074, Label, "G:"},
    {1075, Label, "G:"},
    {1079, Label, "B:"},
    {1080, Label, "B:"},
    {1081, Label, "B:"},
    {1070, Edit, ""},
    {1071, Edit, ""},
    {1072, Edit, ""},
    {1076, Edit, ""},
    {1077, Edit, ""},
    {1078, Edit, ""},
    {1082, Edit, ""},
    {1083, Edit, ""},
    {1084, Edit, ""},
    {1123, Push, "Detect Sensor Defects..."},
    {1124, Push, "Show Sensor Defects..."},

    {1115, Group, "EPROM Size"},
    {1114, Label, "Total:"},
    {1128, Label, "100"},
    {1120, Label, "OEM"},
    {1117, Label, "Rsvd:"},
    {1220, Edit, ""},
    {1119, Label, "Used:"},
    {1118, ReadOnlyEdit, ""},
    {1122, Label, "Avail:"},
    {1121, ReadOnlyEdit, ""},

    {1097, Push, "QV6150 Default"},
    {1091, Push, "QV6250 Default"},
    {1098, Push, "Combo Default"},
    {3, DefPush, "Read EPROM"},
    {1126, DefPush, "Write EPROM"},
    {1127, Push, "Exit"},
};

const QvDialogTemplate *ProgrammerDialog() {
  for (size_t i = 0; i < qv_resources_qvBurn.dialogCount; ++i) {
    if (qv_resources_qvBurn.dialogs[i].id == 129) return &qv_resources_qvBurn.dialogs[i];
  }
  return nullptr;
}

// Template position of each id; the test fails on an id given twice.
std::map<int, size_t> IndexById(const QvDialogTemplate &d) {
  std::map<int, size_t> index;
  for (size_t i = 0; i < d.controlCount; ++i) {
    if (d.controls[i].id == -1) continue;
    EXPECT_TRUE(index.emplace(d.controls[i].id, i).second) << "id " << d.controls[i].id;
  }
  return index;
}

void ExpectKind(const QvControlTemplate &c, Kind kind) {
  const uint32_t s = c.style;
  const uint32_t button = s & BS_TYPEMASK;
  const bool pushLike = (s & BS_PUSHLIKE) != 0;
  switch (kind) {
    case Label:
      EXPECT_STREQ(c.className, "STATIC");
      EXPECT_EQ(s & SS_TYPEMASK, static_cast<uint32_t>(SS_LEFT));
      break;
    case Edit:
    case ReadOnlyEdit:
      EXPECT_STREQ(c.className, "EDIT");
      EXPECT_NE(s & WS_BORDER, 0u);
      EXPECT_NE(s & ES_AUTOHSCROLL, 0u);
      EXPECT_EQ((s & ES_READONLY) != 0, kind == ReadOnlyEdit);
      break;
    case Check:
    case PushCheck:
      EXPECT_STREQ(c.className, "BUTTON");
      EXPECT_EQ(button, static_cast<uint32_t>(BS_AUTOCHECKBOX));
      EXPECT_EQ(pushLike, kind == PushCheck);
      break;
    case Radio:
    case PushRadio:
      EXPECT_STREQ(c.className, "BUTTON");
      EXPECT_EQ(button, static_cast<uint32_t>(BS_AUTORADIOBUTTON));
      EXPECT_EQ(pushLike, kind == PushRadio);
      break;
    case Group:
      EXPECT_STREQ(c.className, "BUTTON");
      EXPECT_EQ(button, static_cast<uint32_t>(BS_GROUPBOX));
      break;
    case Push:
    case DefPush:
      EXPECT_STREQ(c.className, "BUTTON");
      EXPECT_EQ(button, static_cast<uint32_t>(kind == DefPush ? BS_DEFPUSHBUTTON : 0));
      break;
    case Combo:
    case SortedCombo:
      EXPECT_STREQ(c.className, "COMBOBOX");
      EXPECT_EQ(s & 3u, static_cast<uint32_t>(CBS_DROPDOWNLIST));
      EXPECT_EQ((s & CBS_SORT) != 0, kind == SortedCombo);
      break;
  }
  // The dialog disables sections itself; the template starts everything on.
  EXPECT_EQ(s & WS_DISABLED, 0u);
}

TEST(ProgrammerDialogTemplate, Frame) {
  const QvDialogTemplate *d = ProgrammerDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->caption, "QV6150/6250/6260/6270 EPROM Programmer");
  EXPECT_STREQ(d->fontName, "MS Sans Serif");
  EXPECT_EQ(d->fontPointSize, 8);
  EXPECT_EQ(d->cx, 414);
  EXPECT_EQ(d->cy, 447);
  const uint32_t frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  EXPECT_EQ(d->style & frame, frame);
}

TEST(ProgrammerDialogTemplate, EveryControlWithItsCaptionAndKind) {
  const QvDialogTemplate *d = ProgrammerDialog();
  ASSERT_NE(d, nullptr);
  const std::map<int, size_t> index = IndexById(*d);
  for (const Want &w : kControls) {
    SCOPED_TRACE(w.id);
    const auto at = index.find(w.id);
    ASSERT_NE(at, index.end());
    const QvControlTemplate &c = d->controls[at->second];
    EXPECT_STREQ(c.text, w.caption);
    ExpectKind(c, w.kind);
  }
  // Nothing else but the version text, a label without an id.
  ASSERT_EQ(d->controlCount, sizeof kControls / sizeof kControls[0] + 1);
  const QvControlTemplate *version = nullptr;
  for (size_t i = 0; i < d->controlCount; ++i) {
    if (d->controls[i].id == -1) version = &d->controls[i];
  }
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version->text, "ver  1.0.0212.0");
  ExpectKind(*version, Label);
}

// An automatic radio clears the others of its group, which runs from a
// WS_GROUP control to the next one: each set of radios must start a group
// and the control after its last radio must start the next.
TEST(ProgrammerDialogTemplate, EachRadioSetIsAGroupOfItsOwn) {
  const QvDialogTemplate *d = ProgrammerDialog();
  ASSERT_NE(d, nullptr);
  const std::map<int, size_t> index = IndexById(*d);
  const int kSets[][2] = {{1105, 1106}, {1102, 1103}, {1108, 1111}, {1019, 1021}};
  for (const auto &set : kSets) {
    SCOPED_TRACE(set[0]);
    ASSERT_EQ(index.count(set[0]), 1u);
    const size_t first = index.at(set[0]);
    const size_t count = static_cast<size_t>(set[1] - set[0] + 1);
    ASSERT_LT(first + count, d->controlCount);
    for (size_t i = 0; i < count; ++i) {
      const QvControlTemplate &c = d->controls[first + i];
      EXPECT_EQ(c.id, set[0] + static_cast<int>(i)) << "the radios follow one another";
      EXPECT_EQ((c.style & WS_GROUP) != 0, i == 0) << c.id;
    }
    EXPECT_NE(d->controls[first + count].style & WS_GROUP, 0u)
        << "control " << d->controls[first + count].id << " must end the group";
  }
}

}  // namespace
