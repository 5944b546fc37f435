/*
 * Builds a complete default image for a camera, video or combo board, and presets the fields of
 * one device section in an existing image. BuildTemplate clears the image, picks a row of per-kind
 * defaults and a product identity, then fills in the fields and lastly the product string.
 * ApplySectionPreset works on top of what the image already holds. The tables are constant, so
 * nothing carries over between calls.
 */
#include "templates.h"

#include <cstring>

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

// BuildTemplate indexes this by template kind, so the rows must stay in enum order; the assertion
// below checks only their number. The combo row joins the other two: driver flags 0x80 | 0x0E =
// 0x8E, devices 0x01 | 0x02 = 0x03.
static const KindDefaults kKindDefaults[] = {
    {0x00, 0x80, 0x00, 0x00, 0x01, false, true},  // TemplateCamera
    {0x03, 0x0E, 0x60, 0x02, 0x02, true, false},  // TemplateVideo
    {0x03, 0x8E, 0x60, 0x02, 0x03, true, true},   // TemplateCombo
};
static_assert(sizeof(kKindDefaults) / sizeof(kKindDefaults[0]) == TemplateCombo + 1,
              "one row per template kind");

struct ProductIdentity {
  uint16_t productId;  // the variant board's ID is one more
  const char *name;
  const char *variantName;
};

static const ProductIdentity kCamera = {0x6150, "USB 6150 Camera", "USB 6151 Camera"};
static const ProductIdentity kVideo6250 = {0x6250, "USB 6250 Video", "USB 6251 Video"};
static const ProductIdentity kVideo6260 = {0x6260, "USB 6260 Video", "USB 6261 Video"};
static const ProductIdentity kVideo6270 = {0x6270, "USB 6270 Video", "USB 6271 Video"};

// A combo board is identified by its chip just as a video board is; only the camera kind bypasses
// the chip.
const ProductIdentity &IdentityFor(int kind, int chip) {
  if (kind == TemplateCamera) return kCamera;
  if (chip == 19) return kVideo6260;
  if (chip == 20) return kVideo6270;
  return kVideo6250;
}

// The product string as the first descriptor of the string area (slot 1).
void PlaceProductString(ConfigImage &img, const char *text) {
  const size_t n = std::strlen(text);
  // Two header bytes, two per character and a two-byte terminator: the 14 characters of "USB 6250
  // Video" give 32. The terminator and the high bytes are not written here, so the payload must
  // already be zero.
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

}  // namespace

void BuildTemplate(ConfigImage &img, int kind, int chip, int variant) {
  std::memset(&img, 0, sizeof img);
  // Must precede the table lookup: a kind of 7 or -1 becomes TemplateVideo instead of indexing
  // outside the three rows.
  if (kind != TemplateCamera && kind != TemplateCombo) kind = TemplateVideo;
  const KindDefaults &k = kKindDefaults[kind];
  const ProductIdentity &id = IdentityFor(kind, chip);

  SetSignature(img, kImageSignature);
  SetVendorId(img, kDefaultVendorId);
  SetProductId(img, static_cast<uint16_t>(id.productId + (variant != 0 ? 1 : 0)));
  // Set even though no template has the tuner bit in boardDevices, because FirstValidationFault
  // rejects a tuner type below 0x10.
  img.tunerType = 0x11;
  img.inputFlags = k.inputFlags;
  img.stringMap = 0x04;  // product string in slot 1
  img.reserved19 = 0x57;
  SetDriverFlags(img, k.driverFlags);
  img.oemI2cAddress[0] = k.oemI2cAddress0;
  img.oemDeviceType[0] = k.oemDeviceType0;
  img.boardDevices = k.boardDevices;
  // One of the two audio codes becomes 1 and the other 0; a camera board keeps both at 0 from the
  // clearing above.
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
  PlaceProductString(img, variant != 0 ? id.variantName : id.name);
}

void ApplySectionPreset(ConfigImage &img, unsigned section) {
  switch (section) {
    case SectionSensor:
      img.gamma = 0x20;
      img.lineFrequency = 0;
      SetDriverFlags(img, GetDriverFlags(img) | 0x80);
      break;
    case SectionVideoDecoder:
      img.inputFlags |= kInputComposite | kInputSVideo;
      // Or-ing keeps flags that other sections have set: 0x80 from the sensor preset becomes 0x9E.
      SetDriverFlags(img, GetDriverFlags(img) | 0x1E);
      img.videoStandard = 0x01;
      img.deinterlace = 0x01;
      img.imageMaskLines = 0;
      img.maskColor = 0;
      break;
    case SectionTvTuner:
      img.tunerType = 0x11;
      SetDriverFlags(img, GetDriverFlags(img) | 0x40);
      break;
    case SectionOem:
      img.oemI2cAddress[0] = 0x60;
      img.oemDeviceType[0] = 0x02;
      break;
    default:  // the audio decoder has no preset; unknown sections change nothing
      break;
  }
}
