/*
 * Binds hexadecimal edits to byte ranges of the configuration image and moves values both ways.
 * Each table row gives a control id, an offset and a width; ShowBoundEdit uses them to format a
 * field, and ApplyEditText uses them to store typed text. Showing works on the image passed in,
 * while storing always goes to g_image. The OEM length edit is in no table, because changing it
 * goes through SetOemLength and not a plain store.
 */
#include "edit_fields.h"

#include <cstdint>

#include "hex_text.h"
#include "programmer_ids.h"
#include "programmer_state.h"
#include "string_area.h"
#include "string_edits.h"
#include "warnings.h"

namespace {

// Yields a byte offset, so the "+ 1" in a row moves one byte, not one element. That suits only
// arrays of single bytes.
#define FIELD(member) offsetof(ConfigImage, member)

const BoundEdit kIdentity[] = {
    {IDC_VENDOR_ID, FIELD(vendorId), 2, "Vendor ID"},
    {IDC_PRODUCT_ID, FIELD(productId), 2, "Product ID"},
};

// Slots numbered as the dialog's "Oem 0, 1, 2, 3" box numbers them.
const BoundEdit kOemI2c[] = {
    {IDC_OEM_I2C_0, FIELD(oemI2cAddress) + 0, 1, "OEM I2C 0"},
    {IDC_OEM_I2C_1, FIELD(oemI2cAddress) + 1, 1, "OEM I2C 1"},
    {IDC_OEM_I2C_2, FIELD(oemI2cAddress) + 2, 1, "OEM I2C 2"},
    {IDC_OEM_I2C_3, FIELD(oemI2cAddress) + 3, 1, "OEM I2C 3"},
};

// Keeps the slot order of kOemI2c, because the refresh uses one index for both lists.
const BoundEdit kOemType[] = {
    {IDC_OEM_TYPE_0, FIELD(oemDeviceType) + 0, 1, "OEM Type 0"},
    {IDC_OEM_TYPE_1, FIELD(oemDeviceType) + 1, 1, "OEM Type 1"},
    {IDC_OEM_TYPE_2, FIELD(oemDeviceType) + 2, 1, "OEM Type 2"},
    {IDC_OEM_TYPE_3, FIELD(oemDeviceType) + 3, 1, "OEM Type 3"},
};

const BoundEdit kPicture[] = {
    {IDC_SATURATION, FIELD(saturation), 1, "Saturation (00 - 3f)"},
    {IDC_HUE, FIELD(hue), 1, "Hue (00 - 7f)"},
    {IDC_CONTRAST, FIELD(contrast), 1, "Contrast (00 - 3f)"},
    {IDC_BRIGHTNESS, FIELD(brightness), 1, "Brightness (00 - ff)"},
    {IDC_SHARPNESS, FIELD(sharpness), 1, "Sharpness (00 - 0f)"},
    {IDC_GAMMA, FIELD(gamma), 1, "Gamma (00 - 3f)"},
    {IDC_VIDEO_STANDARD, FIELD(videoStandard), 1, "Video Standard"},
    {IDC_DEINTERLACE, FIELD(deinterlace), 1, "Deinterlace"},
    {IDC_IMAGE_MASK, FIELD(imageMaskLines), 1, "Image Mask"},
    {IDC_MASK_COLOR, FIELD(maskColor), 1, "Mask Color"},
    {IDC_LINE_FREQUENCY, FIELD(lineFrequency), 1, "Line Frequency"},
};

// Each gain triple is stored blue, green, red.
const BoundEdit kGain[] = {
    {IDC_FLUORESCENT_RED, FIELD(gainFluorescent) + 2, 1, "Florescent R"},
    {IDC_FLUORESCENT_GREEN, FIELD(gainFluorescent) + 1, 1, "Florescent G"},
    {IDC_FLUORESCENT_BLUE, FIELD(gainFluorescent) + 0, 1, "Florescent B"},
    {IDC_INCANDESCENT_RED, FIELD(gainIncandescent) + 2, 1, "Incandescent R"},
    {IDC_INCANDESCENT_GREEN, FIELD(gainIncandescent) + 1, 1, "Incandescent G"},
    {IDC_INCANDESCENT_BLUE, FIELD(gainIncandescent) + 0, 1, "Incandescent B"},
    {IDC_DAYLIGHT_RED, FIELD(gainDaylight) + 2, 1, "Day Light R"},
    {IDC_DAYLIGHT_GREEN, FIELD(gainDaylight) + 1, 1, "Day Light G"},
    {IDC_DAYLIGHT_BLUE, FIELD(gainDaylight) + 0, 1, "Day Light B"},
};

#undef FIELD

// Takes the count from the array's type, so a new row is included in showing, searching and
// storing without another edit.
template <size_t N>
constexpr BoundEditList ListOf(const BoundEdit (&edits)[N]) {
  return {edits, N};
}

static_assert(sizeof(kIdentity) / sizeof(kIdentity[0]) == 2, "vendor and product ID");
static_assert(sizeof(kOemI2c) / sizeof(kOemI2c[0]) == 4, "one per OEM slot");
static_assert(sizeof(kOemType) / sizeof(kOemType[0]) == 4, "one per OEM slot");
static_assert(sizeof(kPicture) / sizeof(kPicture[0]) == 11, "the Driver Defaults edits");
static_assert(sizeof(kGain) / sizeof(kGain[0]) == 9, "three lights by three colours");

constexpr int kTextChars = 80;  // 79 characters and the terminator

// Holds the addresses of lists defined further down. An address is a constant, so the order of
// definition does not matter. A list left out here could still be shown, but its edits would never
// be stored.
const BoundEditList *const kAllLists[] = {&kIdentityEdits, &kOemI2cEdits, &kOemTypeEdits,
                                          &kPictureEdits, &kGainEdits};

// Returns the first row with this id, so an id must appear in only one row. A null result is
// normal and tells ApplyEditText that the control is not a bound edit.
const BoundEdit *FindBoundEdit(int id) {
  for (const BoundEditList *list : kAllLists) {
    for (size_t i = 0; i < list->count; ++i) {
      if (list->edits[i].id == id) return &list->edits[i];
    }
  }
  return nullptr;
}

uint32_t ReadHex(HWND dialog, int id) {
  char text[kTextChars];
  // Ends the string up front, so the parser gets valid text even if the control cannot be read.
  text[0] = '\0';
  GetDlgItemTextA(dialog, id, text, kTextChars);
  return ParseHexText(text);
}

}  // namespace

// The extern declarations in the header give these const objects external linkage; without them
// each would be private to this file.
const BoundEditList kIdentityEdits = ListOf(kIdentity);
const BoundEditList kOemI2cEdits = ListOf(kOemI2c);
const BoundEditList kOemTypeEdits = ListOf(kOemType);
const BoundEditList kPictureEdits = ListOf(kPicture);
const BoundEditList kGainEdits = ListOf(kGain);

void ShowHex(HWND dialog, int id, uint32_t value) {
  // Sixteen characters are ample: a 32-bit value needs at most eight digits and a terminator.
  char text[16];
  wsprintfA(text, "%x", static_cast<unsigned>(value));
  SetDlgItemTextA(dialog, id, text);
}

void ShowBoundEdit(HWND dialog, const BoundEdit &edit, const ConfigImage &image) {
  const uint8_t *field = ImageBytes(image) + edit.offset;
  // Width 2 joins the bytes low first, so 34 12 shows as "1234". Any other width shows a single
  // byte, with no leading zero: 05 shows as "5".
  ShowHex(dialog, edit.id, edit.width == 2 ? GetLe16(field) : field[0]);
}

bool ApplyEditText(HWND dialog, int id, int code) {
  // An edit sends several notifications. Acting on EN_UPDATE alone stores the value after each
  // text change and ignores focus changes and the like.
  if (code != EN_UPDATE) return false;
  if (id == IDC_OEM_RSVD) {
    const uint32_t typed = ReadHex(dialog, id);
    if (typed & 1u) ShowWarning(dialog, "OEM reserved data length must be a multiple of 2");
    SetOemLength(dialog, g_image, kSizesTotal, EvenOemLength(typed));
    return true;
  }
  const BoundEdit *edit = FindBoundEdit(id);
  if (edit == nullptr) return false;
  const uint32_t value = ReadHex(dialog, id);
  uint8_t *field = ImageBytes(g_image) + edit->offset;
  if (edit->width == 2) {
    // The cast keeps the low 16 bits, so 0x12345 is stored as 0x2345. In the one-byte branch 0x1FF
    // becomes 0xFF.
    SetLe16(field, static_cast<uint16_t>(value));
  } else {
    field[0] = static_cast<uint8_t>(value);
  }
  return true;
}
