#include "templates.h"

#include <cstring>

#include "chips.h"

namespace {

struct KindDefaults {
  uint8_t inputFlags;
  uint32_t driverFlags;
  uint8_t oemI2cAddress0;
  uint8_t oemDeviceType0;
  uint8_t boardDevices;
  bool hasVideo;       // chooses the audio codes by the variant flag
  bool sensorDefects;  // fills the defect area with 0xFF
};

static const KindDefaults kKindDefaults[] = {
    {0x00, 0x80, 0x00, 0x00, 0x01, false, true},  // TemplateCamera
    {0x03, 0x0E, 0x60, 0x02, 0x02, true, false},  // TemplateVideo
    {0x03, 0x8E, 0x60, 0x02, 0x03, true, true},   // TemplateCombo
};
static_assert(sizeof(kKindDefaults) / sizeof(kKindDefaults[0]) == TemplateCombo + 1,
              "one row per template kind");

// A camera board always carries the camera chip's identity; a video board
// carries its chip's, or the default video chip's when the chip is no video
// chip.
const ChipRow &IdentityFor(int kind, int chip) {
  if (kind == TemplateCamera) return *FindChip(kCameraChip);
  const ChipRow *row = FindChip(chip);
  if (row == nullptr || row->board == TemplateCamera) row = FindChip(kDefaultVideoChip);
  return *row;
}

// The product string as the first descriptor of the string area (slot 1).
void PlaceProductString(ConfigImage &img, const char *text) {
  const size_t n = std::strlen(text);
  const uint8_t length = static_cast<uint8_t>(2 * n + 4);
  uint8_t *d = img.payload;
  d[0] = length;
  d[1] = kStringDescriptorType;
  for (size_t i = 0; i < n; ++i) {
    d[2 + 2 * i] = static_cast<uint8_t>(text[i]);  // ASCII: the high byte stays 0
  }
  img.string1Offset = static_cast<uint8_t>(kPayloadOffset);
  img.string1Length = length;
}

// What switching a section on presets, one field a row. Flag bits are only
// ever set (Or), never cleared; every driver flag a preset sets is in the low
// byte of driverFlags. The audio decoder has no preset.
enum class PresetOp { Set, Or };
struct PresetStep {
  unsigned section;
  size_t offset;
  PresetOp op;
  uint8_t value;
};

#define FIELD(member) offsetof(ConfigImage, member)
static const PresetStep kPresetSteps[] = {
    {SectionSensor, FIELD(gamma), PresetOp::Set, 0x20},
    {SectionSensor, FIELD(lineFrequency), PresetOp::Set, 0x00},
    {SectionSensor, FIELD(driverFlags), PresetOp::Or, 0x80},
    {SectionVideoDecoder, FIELD(inputFlags), PresetOp::Or, kInputComposite | kInputSVideo},
    {SectionVideoDecoder, FIELD(driverFlags), PresetOp::Or, 0x1E},
    {SectionVideoDecoder, FIELD(videoStandard), PresetOp::Set, 0x01},
    {SectionVideoDecoder, FIELD(deinterlace), PresetOp::Set, 0x01},
    {SectionVideoDecoder, FIELD(imageMaskLines), PresetOp::Set, 0x00},
    {SectionVideoDecoder, FIELD(maskColor), PresetOp::Set, 0x00},
    {SectionTvTuner, FIELD(tunerType), PresetOp::Set, 0x11},
    {SectionTvTuner, FIELD(driverFlags), PresetOp::Or, 0x40},
    {SectionOem, FIELD(oemI2cAddress) + 0, PresetOp::Set, 0x60},
    {SectionOem, FIELD(oemDeviceType) + 0, PresetOp::Set, 0x02},
};
#undef FIELD

}  // namespace

BoardChoice BoardForConfig(uint32_t config) {
  constexpr uint32_t kVideo = 0x10, kSensor = 0x08, kVariant = 0x40;
  BoardChoice choice;
  if (!(config & kVideo)) {
    choice.kind = TemplateCamera;
  } else {
    choice.kind = (config & kSensor) ? TemplateCombo : TemplateVideo;
  }
  choice.variant = static_cast<int>(config & kVariant);
  return choice;
}

void BuildTemplate(ConfigImage &img, int kind, int chip, int variant) {
  std::memset(&img, 0, sizeof img);
  if (kind != TemplateCamera && kind != TemplateCombo) kind = TemplateVideo;
  const KindDefaults &k = kKindDefaults[kind];
  const ChipRow &id = IdentityFor(kind, chip);

  SetSignature(img, kImageSignature);
  SetVendorId(img, kDefaultVendorId);
  SetProductId(img, static_cast<uint16_t>(id.productId + (variant != 0 ? 1 : 0)));
  img.tunerType = 0x11;
  img.inputFlags = k.inputFlags;
  img.stringMap = 0x04;  // product string in slot 1
  img.reserved19 = 0x57;
  SetDriverFlags(img, k.driverFlags);
  img.oemI2cAddress[0] = k.oemI2cAddress0;
  img.oemDeviceType[0] = k.oemDeviceType0;
  img.boardDevices = k.boardDevices;
  if (k.hasVideo) {
    img.usbAudioType = variant != 0 ? 0x01 : 0x00;
    img.extAudioType = variant != 0 ? 0x00 : 0x01;
  }
  img.saturation = 0x20;
  img.hue = 0x40;
  img.contrast = 0x20;
  img.brightness = 0x80;
  img.sharpness = 0x02;
  img.gamma = 0x20;
  img.videoStandard = 0x01;  // NTSC-M
  img.deinterlace = 0x01;    // weave
  if (k.sensorDefects) std::memset(img.sensorDefects, 0xFF, sizeof img.sensorDefects);
  PlaceProductString(img, variant != 0 ? id.variantName : id.productName);
}

void ApplySectionPreset(ConfigImage &img, unsigned section) {
  uint8_t *bytes = ImageBytes(img);
  for (const PresetStep &step : kPresetSteps) {
    if (step.section != section) continue;
    uint8_t &field = bytes[step.offset];
    field = step.op == PresetOp::Set ? step.value : static_cast<uint8_t>(field | step.value);
  }
}
