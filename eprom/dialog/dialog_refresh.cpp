/*
 * Copies a configuration image into the programmer dialog's controls and enables only the controls
 * of fitted device sections. RefreshDialog drives the whole pass: identity and strings, USB
 * radios, section states, the contents of fitted sections, then driver flags and picture values.
 * Static tables map a section number to its box and its dependent controls, so both tables must
 * keep the same section order. Setting an edit's text can run the dialog's own handlers before the
 * call returns, so the image may change during the pass.
 */
#include "dialog_refresh.h"

#include "edit_fields.h"
#include "programmer_ids.h"
#include "selection_combos.h"
#include "string_area.h"
#include "string_edits.h"
#include "templates.h"

namespace {

// Gives control lists of different lengths one type, so that kSectionControls can hold them in one
// array. It points at the static arrays and owns nothing.
struct IdList {
  const int *ids;
  size_t count;
};

// The compiler takes N from the array itself, so adding a control to a list needs no separate
// count.
template <size_t N>
constexpr IdList ListOf(const int (&ids)[N]) {
  return {ids, N};
}

const int kSensorControls[] = {
    IDC_SENSOR_640,           IDC_GAMMA_LABEL,        IDC_GAMMA,
    IDC_LINE_FREQUENCY_LABEL, IDC_LINE_FREQUENCY,     IDC_LINE_FREQUENCY_HINT,
    IDC_FLUORESCENT_LABEL,    IDC_INCANDESCENT_LABEL, IDC_DAYLIGHT_LABEL,
    IDC_RED_LABEL_1,          IDC_RED_LABEL_2,        IDC_RED_LABEL_3,
    IDC_GREEN_LABEL_1,        IDC_GREEN_LABEL_2,      IDC_GREEN_LABEL_3,
    IDC_BLUE_LABEL_1,         IDC_BLUE_LABEL_2,       IDC_BLUE_LABEL_3,
    IDC_FLUORESCENT_RED,      IDC_INCANDESCENT_RED,   IDC_DAYLIGHT_RED,
    IDC_FLUORESCENT_GREEN,    IDC_INCANDESCENT_GREEN, IDC_DAYLIGHT_GREEN,
    IDC_FLUORESCENT_BLUE,     IDC_INCANDESCENT_BLUE,  IDC_DAYLIGHT_BLUE,
    IDC_DETECT_DEFECTS,       IDC_SHOW_DEFECTS,
};
const int kVideoDecoderControls[] = {
    IDC_COMPOSITE,
    IDC_SVIDEO,
    IDC_DECODER_704,
    IDC_SQUARE_PIXEL,
    IDC_AUTO_FIXUP,
    IDC_BLACKOUT,
    IDC_VIDEO_STANDARD_LABEL,
    IDC_VIDEO_STANDARD,
    IDC_VIDEO_STANDARD_HINT,
    IDC_DEINTERLACE_LABEL,
    IDC_DEINTERLACE,
    IDC_DEINTERLACE_HINT,
    IDC_IMAGE_MASK_LABEL,
    IDC_IMAGE_MASK,
    IDC_IMAGE_MASK_HINT,
    IDC_MASK_COLOR_LABEL,
    IDC_MASK_COLOR,
    IDC_MASK_COLOR_HINT,
};
const int kTvTunerControls[] = {IDC_TUNER, IDC_END_OF_TUNING, IDC_PRESET_CHANNEL};
const int kAudioDecoderControls[] = {IDC_SONY_MTS, IDC_SONY_EIAJ, IDC_OTHERS};
const int kOemControls[] = {
    IDC_OEM_I2C_LABEL,  IDC_OEM_I2C_0,  IDC_OEM_I2C_1,  IDC_OEM_I2C_2,  IDC_OEM_I2C_3,
    IDC_OEM_TYPE_LABEL, IDC_OEM_TYPE_0, IDC_OEM_TYPE_1, IDC_OEM_TYPE_2, IDC_OEM_TYPE_3,
};
static_assert(sizeof(kSensorControls) / sizeof(int) == 29, "1037, gamma, line frequency, grid");
static_assert(sizeof(kVideoDecoderControls) / sizeof(int) == 18, "inputs, flags, four rows");
static_assert(sizeof(kOemControls) / sizeof(int) == 10, "two labels, eight edits");

// Indexed by section number, as kSectionBoxes is. The assert below checks only the number of
// lists, so a swapped pair would still compile and would enable the wrong controls.
const IdList kSectionControls[] = {
    ListOf(kSensorControls),       ListOf(kVideoDecoderControls), ListOf(kTvTunerControls),
    ListOf(kAudioDecoderControls), ListOf(kOemControls),
};
static_assert(sizeof(kSectionControls) / sizeof(kSectionControls[0]) == kBoardSectionCount,
              "one list per section");

// The rows whose meaning depends on which of sensor and decoder feeds the
// picture.
const int kSharedDefaults[] = {
    IDC_BRIGHTNESS_LABEL, IDC_BRIGHTNESS, IDC_CONTRAST_LABEL,   IDC_CONTRAST,
    IDC_HUE_LABEL,        IDC_HUE,        IDC_SATURATION_LABEL, IDC_SATURATION,
    IDC_SHARPNESS_LABEL,  IDC_SHARPNESS,
};

// driverFlags bit i belongs to box 1030 + i.
constexpr int kFirstDriverBox = IDC_STRICT_I2C;
// Bits 0 to 7 map to eight consecutive ids, which the assert pins at the far end. The last box,
// IDC_SENSOR_640, is also in kSensorControls: its mark comes from the driver flags, but whether it
// is enabled depends on the sensor section.
constexpr int kDriverBoxCount = 8;
static_assert(IDC_SENSOR_640 == kFirstDriverBox + kDriverBoxCount - 1, "boxes follow the bits");

void Enable(HWND dialog, int id, bool on) {
  EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

void Check(HWND dialog, int id, bool on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void ShowEdits(HWND dialog, const BoundEditList &list, const ConfigImage &image) {
  for (size_t i = 0; i < list.count; ++i) ShowBoundEdit(dialog, list.edits[i], image);
}

}  // namespace

const SectionBox kSectionBoxes[] = {
    {IDC_SENSOR, 0},           {IDC_VIDEO_DECODER, 0},
    {IDC_TV_TUNER, 0x02},       // a tuner feeds the video decoder
    {IDC_AUDIO_DECODER, 0x04},  // the audio decoder and the OEM devices sit behind the tuner
    {IDC_OEM, 0x04},
};
static_assert(sizeof(kSectionBoxes) / sizeof(kSectionBoxes[0]) == kBoardSectionCount,
              "one box per section");

// The section's own box is marked but is not in its control list, so it stays clickable after the
// section is switched off. Only the dialog changes here; the caller updates boardDevices.
void EnableSection(HWND dialog, unsigned section, int on) {
  if (section >= kBoardSectionCount) return;
  Check(dialog, kSectionBoxes[section].boxId, on != 0);
  const IdList &controls = kSectionControls[section];
  for (size_t i = 0; i < controls.count; ++i) Enable(dialog, controls.ids[i], on != 0);
}

void EnableDriverDefaults(HWND dialog, uint8_t boardDevices) {
  const bool sensor = (boardDevices & SectionBit(SectionSensor)) != 0;
  const bool decoder = (boardDevices & SectionBit(SectionVideoDecoder)) != 0;
  // Comparing two bools with != is an exclusive or: devices 0x01 or 0x02 enable these rows, while
  // 0x00 and 0x03 disable them.
  for (int id : kSharedDefaults) Enable(dialog, id, sensor != decoder);
}

// The reference is const, but it may name the same object that the edit handlers write to, so
// fields are read when needed and not copied at the start.
void RefreshDialog(HWND dialog, const ConfigImage &image) {
  ShowEdits(dialog, kIdentityEdits, image);

  // Each of these re-places its string, which may move the others: the map
  // and the slots are read afresh for every edit.
  ShowStringSlot(GetDlgItem(dialog, IDC_VENDOR_STRING), image, KindSlot(image, StringVendor));
  ShowStringSlot(GetDlgItem(dialog, IDC_PRODUCT_STRING), image, KindSlot(image, StringProduct));
  ShowStringSlot(GetDlgItem(dialog, IDC_SERIAL_NUMBER), image, KindSlot(image, StringSerial));

  // CheckRadioButton clears the other buttons in the id range it is given, so the ids of each
  // group must be consecutive, with the first and last passed as the limits.
  const uint16_t usb = GetUsbFlags(image);
  CheckRadioButton(dialog, IDC_SELF_POWER_YES, IDC_SELF_POWER_NO,
                   (usb & kUsbSelfPowered) ? IDC_SELF_POWER_YES : IDC_SELF_POWER_NO);
  CheckRadioButton(dialog, IDC_REMOTE_WAKEUP_YES, IDC_REMOTE_WAKEUP_NO,
                   (usb & kUsbRemoteWakeup) ? IDC_REMOTE_WAKEUP_YES : IDC_REMOTE_WAKEUP_NO);
  // The masked power code is used as a distance from the first button: code 0 marks
  // IDC_MAX_POWER_500 and code 1 the next id. OnCommand stores the same distance.
  CheckRadioButton(dialog, IDC_MAX_POWER_500, IDC_MAX_POWER_200,
                   IDC_MAX_POWER_500 + (usb & kUsbPowerMask));

  FillAudioCombos(dialog, image);

  // Runs for clear bits too, so that sections missing from a newly loaded image lose their mark
  // and are disabled.
  for (unsigned s = 0; s < kBoardSectionCount; ++s) {
    EnableSection(dialog, s, (image.boardDevices & SectionBit(s)) != 0);
  }
  EnableDriverDefaults(dialog, image.boardDevices);

  if (image.boardDevices & SectionBit(SectionVideoDecoder)) {
    Check(dialog, IDC_COMPOSITE, (image.inputFlags & kInputComposite) != 0);
    Check(dialog, IDC_SVIDEO, (image.inputFlags & kInputSVideo) != 0);
  }
  if (image.boardDevices & SectionBit(SectionTvTuner)) FillTunerCombo(dialog, image);
  if (image.boardDevices & SectionBit(SectionAudioDecoder)) {
    // Others is the fallback when neither Sony bit is set. If both are set, MTS wins because it is
    // tested first.
    int standard = IDC_OTHERS;
    if (image.inputFlags & kInputSonyMts) {
      standard = IDC_SONY_MTS;
    } else if (image.inputFlags & kInputSonyEiaj) {
      standard = IDC_SONY_EIAJ;
    }
    CheckRadioButton(dialog, IDC_SONY_MTS, IDC_OTHERS, standard);
  }
  // One index i selects the address byte, its I2C edit and its type edit, so the two edit lists
  // must stay in the same slot order.
  if (image.boardDevices & SectionBit(SectionOem)) {
    // A slot without an address keeps whatever its edits last showed.
    for (size_t i = 0; i < kOemI2cEdits.count; ++i) {
      if (image.oemI2cAddress[i] == 0) continue;
      ShowBoundEdit(dialog, kOemI2cEdits.edits[i], image);
      ShowBoundEdit(dialog, kOemTypeEdits.edits[i], image);
    }
  }

  // Each bit sets one box: a value of 0x05 marks the first and third boxes and clears the other
  // six.
  const uint32_t driver = GetDriverFlags(image);
  for (int i = 0; i < kDriverBoxCount; ++i) {
    Check(dialog, kFirstDriverBox + i, (driver & (1u << i)) != 0);
  }

  // The picture edits are written whichever sections are fitted, so even a disabled Gamma or Video
  // Standard edit follows the image. The gain grid is written only when the sensor bit is set.
  ShowEdits(dialog, kPictureEdits, image);
  if (image.boardDevices & SectionBit(SectionSensor)) ShowEdits(dialog, kGainEdits, image);
}
