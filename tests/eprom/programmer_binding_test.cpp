// Every bound control of the programmer dialog, one row each, on the real
// dialog procedure in-process on the headless backend. A value entered lands
// on exactly its bytes and bits of the image and nowhere else; an image whose
// fields all differ shows each field in its own control. The rows are held
// against the compiled dialog template: a control added to qvBurn.rc must get
// a row or a place among the unbound ones, and every id the dialog code's own
// tables name must be there with the right class.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "backend.h"
#include "dialog_refresh.h"
#include "edit_fields.h"
#include "headless/headless_backend.h"
#include "input.h"
#include "programmer_dialog.h"
#include "programmer_ids.h"
#include "programmer_state.h"
#include "programmer_tables.h"
#include "resource_table.h"
#include "string_edits.h"
#include "templates.h"

extern const QvResourceTable qv_resources_qvBurn;

namespace {

enum Kind { Edit, Check, Radio, Combo, Push };

// Bits `mask` of image byte `offset` go from `from` (put into the start image)
// to `to`. mask 0 ends a row's list.
struct Change {
  int offset;
  uint8_t mask;
  uint8_t from;
  uint8_t to;
};

// A default button rebuilds the whole image.
struct Builds {
  int kind;  // -1: not a default button
  int chip;
};

struct Binding {
  int id;
  Kind kind;
  const char *input;  // typed into an edit or picked in a combo box
  Change changes[9];
  const char *shows;  // in the distinctive image: text, or "[x]" / "[ ]"; nullptr: nothing
  Builds builds = {-1, 0};
};

constexpr uint8_t kAll = 0xFF;
// The five shared picture edits are enabled only with exactly one of sensor
// and video decoder: their rows start with the sensor alone.
constexpr Change kSensorAlone = {32, 0x03, 0x01, 0x01};
// Typing one character into a string edit, with two bytes of OEM data before
// the string area: the descriptor 06 03 'Q' 00 00 00 at 108 in slot 1.
// clang-format off
#define STRING_Q(mapMask, mapBits)                                          \
  {{12, kAll, 0, 108}, {13, kAll, 0, 6}, {18, mapMask, 0, mapBits},          \
   {108, kAll, 0xEE, 6}, {109, kAll, 0xEE, 3}, {110, kAll, 0xEE, 'Q'},       \
   {111, kAll, 0xEE, 0}, {112, kAll, 0xEE, 0}, {113, kAll, 0xEE, 0}}
// clang-format on

const Binding kBindings[] = {
    {IDC_VENDOR_ID, Edit, "beef", {{4, kAll, 0x3C, 0xEF}, {5, kAll, 0x7A, 0xBE}}, "504"},
    {IDC_PRODUCT_ID, Edit, "cafe", {{6, kAll, 0x00, 0xFE}, {7, kAll, 0x00, 0xCA}}, "706"},
    {IDC_VENDOR_STRING, Edit, "Q", STRING_Q(0x03, 0x01), "Ven"},
    {IDC_PRODUCT_STRING, Edit, "Q", STRING_Q(0x0C, 0x04), "Prod"},
    {IDC_SERIAL_NUMBER, Edit, "Q", STRING_Q(0x30, 0x10), "S1"},

    {IDC_SELF_POWER_YES, Radio, nullptr, {{8, 0x04, 0, 0x04}}, "[x]"},
    {IDC_SELF_POWER_NO, Radio, nullptr, {{8, 0x04, 0x04, 0}}, "[ ]"},
    {IDC_REMOTE_WAKEUP_YES, Radio, nullptr, {{8, 0x08, 0, 0x08}}, "[ ]"},
    {IDC_REMOTE_WAKEUP_NO, Radio, nullptr, {{8, 0x08, 0x08, 0}}, "[x]"},
    {IDC_MAX_POWER_500, Radio, nullptr, {{8, 0x03, 3, 0}}, "[ ]"},
    {IDC_MAX_POWER_400, Radio, nullptr, {{8, 0x03, 0, 1}}, "[ ]"},
    {IDC_MAX_POWER_300, Radio, nullptr, {{8, 0x03, 0, 2}}, "[x]"},
    {IDC_MAX_POWER_200, Radio, nullptr, {{8, 0x03, 0, 3}}, "[ ]"},
    {IDC_USB_AUDIO,
     Combo,
     "MSP34x5G (I2S)",
     {{34, kAll, 0x01, 0x10}, {8, 0x30, 0x10, 0x20}},
     "MSP34x5G (I2S)"},
    {IDC_EXT_AUDIO, Combo, "MSP34x5G", {{35, kAll, 0x01, 0x10}}, "4052"},
    {IDC_SENSOR, Check, nullptr, {{32, 0x01, 0, 0x01}}, "[x]"},
    {IDC_VIDEO_DECODER, Check, nullptr, {{32, 0x02, 0, 0x02}}, "[x]"},
    {IDC_COMPOSITE, Check, nullptr, {{11, 0x01, 0, 0x01}}, "[x]"},
    {IDC_SVIDEO, Check, nullptr, {{11, 0x02, 0, 0x02}}, "[ ]"},
    {IDC_TV_TUNER, Check, nullptr, {{32, 0x04, 0, 0x04}}, "[x]"},
    {IDC_TUNER, Combo, "LG TALN-Z200T", {{10, kAll, 0x11, 0x27}}, "SAMSUNG 9082"},
    {IDC_AUDIO_DECODER, Check, nullptr, {{32, 0x08, 0, 0x08}}, "[x]"},
    {IDC_SONY_MTS, Radio, nullptr, {{11, 0x0C, 0, 0x04}}, "[ ]"},
    {IDC_SONY_EIAJ, Radio, nullptr, {{11, 0x0C, 0, 0x08}}, "[x]"},
    {IDC_OTHERS, Radio, nullptr, {{11, 0x0C, 0x04, 0}}, "[ ]"},
    {IDC_OEM, Check, nullptr, {{32, 0x10, 0, 0x10}}, "[x]"},
    {IDC_OEM_I2C_0, Edit, "a1", {{24, kAll, 0x60, 0xA1}}, "18"},
    {IDC_OEM_I2C_1, Edit, "a2", {{25, kAll, 0, 0xA2}}, "19"},
    {IDC_OEM_I2C_2, Edit, "a3", {{26, kAll, 0, 0xA3}}, "1a"},
    {IDC_OEM_I2C_3, Edit, "a4", {{27, kAll, 0, 0xA4}}, "1b"},
    {IDC_OEM_TYPE_0, Edit, "b1", {{28, kAll, 0x02, 0xB1}}, "1c"},
    {IDC_OEM_TYPE_1, Edit, "b2", {{29, kAll, 0, 0xB2}}, "1d"},
    {IDC_OEM_TYPE_2, Edit, "b3", {{30, kAll, 0, 0xB3}}, "1e"},
    {IDC_OEM_TYPE_3, Edit, "b4", {{31, kAll, 0, 0xB4}}, "1f"},

    {IDC_STRICT_I2C, Check, nullptr, {{20, 0x01, 0, 0x01}}, "[x]"},
    {IDC_SQUARE_PIXEL, Check, nullptr, {{20, 0x02, 0, 0x02}}, "[ ]"},
    {IDC_BLACKOUT, Check, nullptr, {{20, 0x04, 0, 0x04}}, "[x]"},
    {IDC_AUTO_FIXUP, Check, nullptr, {{20, 0x08, 0, 0x08}}, "[ ]"},
    {IDC_DECODER_704, Check, nullptr, {{20, 0x10, 0, 0x10}}, "[ ]"},
    {IDC_END_OF_TUNING, Check, nullptr, {{20, 0x20, 0, 0x20}}, "[x]"},
    {IDC_PRESET_CHANNEL, Check, nullptr, {{20, 0x40, 0, 0x40}}, "[ ]"},
    {IDC_SENSOR_640, Check, nullptr, {{20, 0x80, 0, 0x80}}, "[x]"},

    {IDC_BRIGHTNESS, Edit, "7b", {{53, kAll, 0x80, 0x7B}, kSensorAlone}, "35"},
    {IDC_CONTRAST, Edit, "1c", {{52, kAll, 0x20, 0x1C}, kSensorAlone}, "34"},
    {IDC_HUE, Edit, "5a", {{51, kAll, 0x40, 0x5A}, kSensorAlone}, "33"},
    {IDC_SATURATION, Edit, "2d", {{50, kAll, 0x20, 0x2D}, kSensorAlone}, "32"},
    {IDC_SHARPNESS, Edit, "9", {{54, kAll, 0x02, 0x09}, kSensorAlone}, "36"},
    {IDC_GAMMA, Edit, "31", {{55, kAll, 0x20, 0x31}}, "37"},
    {IDC_LINE_FREQUENCY, Edit, "1", {{60, kAll, 0, 1}}, "3c"},
    {IDC_VIDEO_STANDARD, Edit, "10", {{56, kAll, 0x01, 0x10}}, "38"},
    {IDC_DEINTERLACE, Edit, "2", {{57, kAll, 0x01, 0x02}}, "39"},
    {IDC_IMAGE_MASK, Edit, "5", {{58, kAll, 0, 0x05}}, "3a"},
    {IDC_MASK_COLOR, Edit, "1", {{59, kAll, 0, 0x01}}, "3b"},

    // Each gain triple is stored blue, green, red.
    {IDC_FLUORESCENT_RED, Edit, "c5", {{69, kAll, 0, 0xC5}}, "45"},
    {IDC_FLUORESCENT_GREEN, Edit, "c4", {{68, kAll, 0, 0xC4}}, "44"},
    {IDC_FLUORESCENT_BLUE, Edit, "c3", {{67, kAll, 0, 0xC3}}, "43"},
    {IDC_INCANDESCENT_RED, Edit, "c8", {{72, kAll, 0, 0xC8}}, "48"},
    {IDC_INCANDESCENT_GREEN, Edit, "c7", {{71, kAll, 0, 0xC7}}, "47"},
    {IDC_INCANDESCENT_BLUE, Edit, "c6", {{70, kAll, 0, 0xC6}}, "46"},
    {IDC_DAYLIGHT_RED, Edit, "cb", {{75, kAll, 0, 0xCB}}, "4b"},
    {IDC_DAYLIGHT_GREEN, Edit, "ca", {{74, kAll, 0, 0xCA}}, "4a"},
    {IDC_DAYLIGHT_BLUE, Edit, "c9", {{73, kAll, 0, 0xC9}}, "49"},

    {IDC_OEM_RSVD, Edit, "2c", {{33, kAll, 2, 0x2C}}, "2"},

    {IDC_QV6150_DEFAULT, Push, nullptr, {}, nullptr, {TemplateCamera, 17}},
    {IDC_QV6250_DEFAULT, Push, nullptr, {}, nullptr, {TemplateVideo, 18}},
    {IDC_COMBO_DEFAULT, Push, nullptr, {}, nullptr, {TemplateCombo, 18}},
};
#undef STRING_Q

// Controls that store nothing in the image by themselves.
const int kUnbound[] = {
    // labels and hints
    IDC_VENDOR_ID_LABEL,
    IDC_PRODUCT_ID_LABEL,
    IDC_VENDOR_STRING_LABEL,
    IDC_PRODUCT_STRING_LABEL,
    IDC_SERIAL_NUMBER_LABEL,
    IDC_SELF_POWER_LABEL,
    IDC_REMOTE_WAKEUP_LABEL,
    IDC_MAX_POWER_LABEL,
    IDC_USB_AUDIO_LABEL,
    IDC_EXT_AUDIO_LABEL,
    IDC_DEVICES_LABEL,
    IDC_OEM_I2C_LABEL,
    IDC_OEM_TYPE_LABEL,
    IDC_CONTRAST_LABEL,
    IDC_HUE_LABEL,
    IDC_SATURATION_LABEL,
    IDC_SHARPNESS_LABEL,
    IDC_GAMMA_LABEL,
    IDC_BRIGHTNESS_LABEL,
    IDC_LINE_FREQUENCY_LABEL,
    IDC_VIDEO_STANDARD_LABEL,
    IDC_DEINTERLACE_LABEL,
    IDC_IMAGE_MASK_LABEL,
    IDC_MASK_COLOR_LABEL,
    IDC_LINE_FREQUENCY_HINT,
    IDC_VIDEO_STANDARD_HINT,
    IDC_DEINTERLACE_HINT,
    IDC_IMAGE_MASK_HINT,
    IDC_MASK_COLOR_HINT,
    IDC_FLUORESCENT_LABEL,
    IDC_INCANDESCENT_LABEL,
    IDC_DAYLIGHT_LABEL,
    IDC_RED_LABEL_1,
    IDC_RED_LABEL_2,
    IDC_RED_LABEL_3,
    IDC_GREEN_LABEL_1,
    IDC_GREEN_LABEL_2,
    IDC_GREEN_LABEL_3,
    IDC_BLUE_LABEL_1,
    IDC_BLUE_LABEL_2,
    IDC_BLUE_LABEL_3,
    IDC_TOTAL_LABEL,
    IDC_OEM_RSVD_LABEL_1,
    IDC_OEM_RSVD_LABEL_2,
    IDC_USED_LABEL,
    IDC_AVAIL_LABEL,
    // groups
    IDC_BOARD_GROUP,
    IDC_DRIVER_GROUP,
    IDC_DEFAULTS_GROUP,
    IDC_GAINS_GROUP,
    IDC_SIZE_GROUP,
    // size read-outs
    IDC_TOTAL,
    IDC_USED,
    IDC_AVAIL,
    // the transfer, the end, and the defect buttons left to OEM customers
    IDC_READ_EPROM,
    IDC_WRITE_EPROM,
    IDC_EXIT,
    IDC_DETECT_DEFECTS,
    IDC_SHOW_DEFECTS,
};

// ---- the compiled template ----

const QvDialogTemplate &ProgrammerTemplate() {
  for (size_t i = 0; i < qv_resources_qvBurn.dialogCount; ++i) {
    if (qv_resources_qvBurn.dialogs[i].id == IDD_PROGRAMMER) return qv_resources_qvBurn.dialogs[i];
  }
  ADD_FAILURE() << "no dialog " << IDD_PROGRAMMER;
  static const QvDialogTemplate none = {};
  return none;
}

const QvControlTemplate *TemplateControl(int id) {
  const QvDialogTemplate &d = ProgrammerTemplate();
  for (size_t i = 0; i < d.controlCount; ++i) {
    if (d.controls[i].id == id) return &d.controls[i];
  }
  return nullptr;
}

// Whether the template's control is of the kind the code treats it as.
bool IsKind(const QvControlTemplate &c, Kind kind) {
  const uint32_t button = c.style & BS_TYPEMASK;
  switch (kind) {
    case Edit:
      return std::strcmp(c.className, "EDIT") == 0 && (c.style & ES_READONLY) == 0;
    case Check:
      return std::strcmp(c.className, "BUTTON") == 0 && button == BS_AUTOCHECKBOX;
    case Radio:
      return std::strcmp(c.className, "BUTTON") == 0 && button == BS_AUTORADIOBUTTON;
    case Combo:
      return std::strcmp(c.className, "COMBOBOX") == 0;
    case Push:
      return std::strcmp(c.className, "BUTTON") == 0 &&
             (button == BS_PUSHBUTTON || button == BS_DEFPUSHBUTTON);
  }
  return false;
}

void ExpectInTemplate(int id, Kind kind, const char *table) {
  const QvControlTemplate *c = TemplateControl(id);
  if (c == nullptr) {
    ADD_FAILURE() << table << " names " << id << ", which dialog " << IDD_PROGRAMMER << " lacks";
    return;
  }
  EXPECT_TRUE(IsKind(*c, kind)) << table << " names " << id << ", a " << c->className
                                << " of style 0x" << std::hex << c->style;
}

TEST(ProgrammerBindingTable, CoversTheTemplateOnce) {
  std::map<int, int> named;  // id -> times named by the rows and the unbound list
  for (const Binding &b : kBindings) {
    ++named[b.id];
    ExpectInTemplate(b.id, b.kind, "the binding table");
  }
  for (int id : kUnbound) ++named[id];
  const QvDialogTemplate &d = ProgrammerTemplate();
  for (size_t i = 0; i < d.controlCount; ++i) {
    const int id = d.controls[i].id;
    if (id == -1) continue;  // the version text
    EXPECT_EQ(named[id], 1) << "control " << id << " \"" << d.controls[i].text
                            << "\": one row, or one place among the unbound";
  }
  for (const auto &n : named) {
    EXPECT_NE(TemplateControl(n.first), nullptr) << n.first << " is not in the template";
  }
}

// The tables the handlers and the refresh work from name only controls of the
// template, each of the class its handler expects.
TEST(ProgrammerBindingTable, DialogTablesNameTemplateControls) {
  for (size_t i = 0; i < kDefaultButtonCount; ++i)
    ExpectInTemplate(kDefaultButtons[i].id, Push, "kDefaultButtons");
  for (int k = 0; k < kStringKindCount; ++k)
    ExpectInTemplate(kStringEdits[k].id, Edit, "kStringEdits");
  const BoundEditList *edits[] = {&kIdentityEdits, &kOemI2cEdits, &kOemTypeEdits, &kPictureEdits,
                                  &kGainEdits};
  for (const BoundEditList *list : edits) {
    for (size_t i = 0; i < list->count; ++i)
      ExpectInTemplate(list->edits[i].id, Edit, "a bound edit list");
  }
  ExpectInTemplate(IDC_OEM_RSVD, Edit, "ApplyEditText");
  for (unsigned s = 0; s < kBoardSectionCount; ++s) {
    ExpectInTemplate(kSectionBoxes[s].boxId, Check, "kSectionBoxes");
    for (size_t i = 0; i < kSectionControls[s].count; ++i) {
      EXPECT_NE(TemplateControl(kSectionControls[s].ids[i]), nullptr)
          << "section " << s << " enables " << kSectionControls[s].ids[i];
    }
  }
  for (size_t i = 0; i < kSharedDefaultControls.count; ++i) {
    EXPECT_NE(TemplateControl(kSharedDefaultControls.ids[i]), nullptr)
        << "the shared defaults name " << kSharedDefaultControls.ids[i];
  }
}

// ---- the dialog ----

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const ConfigImage &img) {
  const uint8_t *b = ImageBytes(img);
  return Bytes(b, b + kImageSize);
}

// Every byte that differs, as "byte 51: 5a, want 40".
std::string Differences(const Bytes &got, const Bytes &want) {
  std::string out;
  for (size_t i = 0; i < kImageSize; ++i) {
    if (got[i] == want[i]) continue;
    char line[48];
    std::snprintf(line, sizeof line, "byte %zu: %02x, want %02x\n", i, got[i], want[i]);
    out += line;
  }
  return out;
}

// Where every row starts: a combo board with every section on and its presets
// applied (so switching a section on changes nothing but its bit), no
// strings, two bytes of OEM data and a filler where the strings would go.
ConfigImage BaseImage() {
  ConfigImage img;
  BuildTemplate(img, TemplateCombo, 18, 0);
  img.boardDevices = 0x1F;
  for (unsigned s = 0; s < kBoardSectionCount; ++s) ApplySectionPreset(img, s);
  img.string1Offset = img.string1Length = 0;
  img.stringMap = 0;
  img.oemDataLength = 2;
  std::memset(img.payload, 0xEE, sizeof img.payload);
  return img;
}

void PutDescriptor(ConfigImage &img, int slot, int offset, const char *ascii) {
  uint8_t *b = ImageBytes(img);
  const int n = static_cast<int>(std::strlen(ascii));
  b[offset] = static_cast<uint8_t>(2 * n + 4);
  b[offset + 1] = kStringDescriptorType;
  for (int i = 0; i < n; ++i) {
    b[offset + 2 + 2 * i] = static_cast<uint8_t>(ascii[i]);
    b[offset + 3 + 2 * i] = 0;
  }
  b[offset + 2 + 2 * n] = b[offset + 3 + 2 * n] = 0;
  b[10 + 2 * slot] = static_cast<uint8_t>(offset);
  b[11 + 2 * slot] = static_cast<uint8_t>(2 * n + 4);
}

// Every byte holds its own offset, so each field differs from its
// neighbours; then the fields that need a meaningful value.
ConfigImage DistinctiveImage() {
  ConfigImage img;
  uint8_t *b = ImageBytes(img);
  for (size_t i = 0; i < kImageSize; ++i) b[i] = static_cast<uint8_t>(i);
  b[8] = 0x16;            // 300 mA, self powered, no remote wakeup, audio path 1
  img.tunerType = 0x38;   // "SAMSUNG 9082"
  img.inputFlags = 0x09;  // composite, Sony EIA-J
  img.oemDataLength = 2;
  PutDescriptor(img, 1, 108, "S1");
  PutDescriptor(img, 2, 116, "Ven");
  PutDescriptor(img, 3, 126, "Prod");
  img.stringMap = 0xC0 | 0x02 | (0x03 << 2) | (0x01 << 4);  // vendor 2, product 3, serial 1
  b[20] = 0xA5;                                             // driver flags 0, 2, 5, 7
  img.boardDevices = 0x1F;
  img.usbAudioType = 0x10;  // "MSP34x5G (I2S)"
  img.extAudioType = 0x02;  // "4052"
  return img;
}

INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The start is the device's business; each test shows its own image.
  if (message == WM_INITDIALOG) return TRUE;
  return ProgrammerDlgProc(dialog, message, wParam, lParam);
}

class ProgrammerBindingTest : public ::testing::Test {
 protected:
  // One dialog for the whole run: each combo box is filled once per program.
  static void SetUpTestSuite() {
    ASSERT_TRUE(QvInstallBackend(QvHeadlessBackend()));
    QvHeadlessIo io;
    io.print = [](const std::string &line) { transcript_ += line + "\n"; };
    QvHeadlessConfigure(io);
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROGRAMMER),
                                 nullptr, TestDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
  }
  static void TearDownTestSuite() {
    DestroyWindow(dialog_);
    QvHeadlessConfigure(QvHeadlessIo{});
  }

  void SetUp() override { ASSERT_NE(dialog_, nullptr); }

  // Shows image as the dialog does after a template or a read.
  static void Show(const ConfigImage &image) {
    g_image = image;
    ShowOemLength(dialog_, g_image);
    RefreshDialog(dialog_, g_image);
  }

  static HWND Control(int id) { return GetDlgItem(dialog_, id); }

  static QvInputResult Enter(const Binding &b) {
    switch (b.kind) {
      case Edit:
        return QvUserType(Control(b.id), b.input);
      case Combo:
        return QvUserChoose(Control(b.id), QvFindComboEntry(Control(b.id), b.input));
      default:
        return QvUserClick(Control(b.id));
    }
  }

  static HWND dialog_;
  static std::string transcript_;
};

HWND ProgrammerBindingTest::dialog_ = nullptr;
std::string ProgrammerBindingTest::transcript_;

TEST_F(ProgrammerBindingTest, EachControlChangesExactlyItsBits) {
  for (const Binding &b : kBindings) {
    SCOPED_TRACE(testing::Message() << "control " << b.id);
    ConfigImage start = BaseImage();
    for (const Change &c : b.changes) {
      if (c.mask == 0) break;
      uint8_t &byte = ImageBytes(start)[c.offset];
      byte = static_cast<uint8_t>((byte & ~c.mask) | c.from);
    }
    Show(start);
    ASSERT_EQ(Differences(BytesOf(g_image), BytesOf(start)), "") << "showing changed the image";

    transcript_.clear();
    ASSERT_EQ(Enter(b), QvInputDone);

    ConfigImage want = start;
    if (b.builds.kind >= 0) {
      BuildTemplate(want, b.builds.kind, b.builds.chip, 0);
    } else {
      for (const Change &c : b.changes) {
        if (c.mask == 0) break;
        uint8_t &byte = ImageBytes(want)[c.offset];
        byte = static_cast<uint8_t>((byte & ~c.mask) | c.to);
      }
    }
    ASSERT_NE(BytesOf(want), BytesOf(start)) << "a row that changes nothing proves nothing";
    EXPECT_EQ(Differences(BytesOf(g_image), BytesOf(want)), "");
    EXPECT_EQ(transcript_, "");
  }
}

TEST_F(ProgrammerBindingTest, EachControlShowsItsField) {
  transcript_.clear();
  Show(DistinctiveImage());
  EXPECT_EQ(transcript_, "");
  for (const Binding &b : kBindings) {
    if (b.shows == nullptr) continue;
    SCOPED_TRACE(testing::Message() << "control " << b.id);
    if (b.kind == Edit || b.kind == Combo) {
      char text[80] = "";
      GetDlgItemTextA(dialog_, b.id, text, sizeof text);
      EXPECT_STREQ(text, b.shows);
    } else {
      EXPECT_EQ(IsDlgButtonChecked(dialog_, b.id) == BST_CHECKED ? "[x]" : "[ ]",
                std::string(b.shows));
    }
  }
}

}  // namespace
