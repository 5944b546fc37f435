// The 256-byte configuration image of the board's EEPROM (I2C device 0xA0).
//
// Image byte n is EEPROM byte n. Every member is a byte or a byte array, so the
// struct has no padding and its layout is exactly the EEPROM's: each field sits
// at the offset asserted below. Multi-byte fields are little-endian and are read
// and written only through GetLe16/SetLe16/GetLe32/SetLe32 or the named
// accessors, never by reinterpreting the bytes as wider types.
//
// Areas: the header is bytes 0..105, the payload area bytes 106..255. The
// payload holds oemDataLength bytes of OEM reserved data, then the string area
// (descriptors laid out by string_area.h).
//
// No function here reads or writes outside the 256 bytes.
#ifndef QV_EPROM_CONFIG_IMAGE_H
#define QV_EPROM_CONFIG_IMAGE_H

#include <cstddef>
#include <cstdint>

constexpr size_t kImageSize = 256;
constexpr size_t kPayloadOffset = 106;  // first byte after the header
constexpr size_t kPayloadSize = kImageSize - kPayloadOffset;
constexpr uint32_t kImageSignature = 0x95677A3Cu;  // stored as 3C 7A 67 95
constexpr uint16_t kDefaultVendorId = 0x7A3C;
constexpr uint8_t kStringDescriptorType = 0x03;
constexpr int kStringSlotCount = 3;  // slots are numbered 1..3

// usbFlags (16 bits).
constexpr uint16_t kUsbPowerMask = 0x0003;  // 0 = 500 mA .. 3 = 200 mA
constexpr uint16_t kUsbSelfPowered = 0x0004;
constexpr uint16_t kUsbRemoteWakeup = 0x0008;
constexpr uint16_t kUsbAudioPathMask = 0x0030;

// inputFlags.
constexpr uint8_t kInputComposite = 0x01;
constexpr uint8_t kInputSVideo = 0x02;
constexpr uint8_t kInputSonyMts = 0x04;  // wins when both standard bits are set
constexpr uint8_t kInputSonyEiaj = 0x08;

// stringMap bits 6 and 7 belong to nobody and are never changed.
constexpr uint8_t kStringMapReserved = 0xC0;

struct ConfigImage {
  uint8_t signature[4];         // 0
  uint8_t vendorId[2];          // 4
  uint8_t productId[2];         // 6
  uint8_t usbFlags[2];          // 8
  uint8_t tunerType;            // 10
  uint8_t inputFlags;           // 11
  uint8_t string1Offset;        // 12
  uint8_t string1Length;        // 13
  uint8_t string2Offset;        // 14
  uint8_t string2Length;        // 15
  uint8_t string3Offset;        // 16
  uint8_t string3Length;        // 17
  uint8_t stringMap;            // 18
  uint8_t reserved19;           // 19
  uint8_t driverFlags[4];       // 20
  uint8_t oemI2cAddress[4];     // 24
  uint8_t oemDeviceType[4];     // 28
  uint8_t boardDevices;         // 32
  uint8_t oemDataLength;        // 33
  uint8_t usbAudioType;         // 34
  uint8_t extAudioType;         // 35
  uint8_t reserved36[14];       // 36
  uint8_t saturation;           // 50
  uint8_t hue;                  // 51
  uint8_t contrast;             // 52
  uint8_t brightness;           // 53
  uint8_t sharpness;            // 54
  uint8_t gamma;                // 55
  uint8_t videoStandard;        // 56
  uint8_t deinterlace;          // 57
  uint8_t imageMaskLines;       // 58
  uint8_t maskColor;            // 59
  uint8_t lineFrequency;        // 60
  uint8_t reserved61[6];        // 61
  uint8_t gainFluorescent[3];   // 67: blue, green, red
  uint8_t gainIncandescent[3];  // 70
  uint8_t gainDaylight[3];      // 73
  uint8_t sensorDefects[30];    // 76
  uint8_t payload[150];         // 106: OEM reserved data, then the strings
};

static_assert(offsetof(ConfigImage, signature) == 0, "layout");
static_assert(offsetof(ConfigImage, vendorId) == 4, "layout");
static_assert(offsetof(ConfigImage, productId) == 6, "layout");
static_assert(offsetof(ConfigImage, usbFlags) == 8, "layout");
static_assert(offsetof(ConfigImage, tunerType) == 10, "layout");
static_assert(offsetof(ConfigImage, inputFlags) == 11, "layout");
static_assert(offsetof(ConfigImage, string1Offset) == 12, "layout");
static_assert(offsetof(ConfigImage, string1Length) == 13, "layout");
static_assert(offsetof(ConfigImage, string2Offset) == 14, "layout");
static_assert(offsetof(ConfigImage, string2Length) == 15, "layout");
static_assert(offsetof(ConfigImage, string3Offset) == 16, "layout");
static_assert(offsetof(ConfigImage, string3Length) == 17, "layout");
static_assert(offsetof(ConfigImage, stringMap) == 18, "layout");
static_assert(offsetof(ConfigImage, reserved19) == 19, "layout");
static_assert(offsetof(ConfigImage, driverFlags) == 20, "layout");
static_assert(offsetof(ConfigImage, oemI2cAddress) == 24, "layout");
static_assert(offsetof(ConfigImage, oemDeviceType) == 28, "layout");
static_assert(offsetof(ConfigImage, boardDevices) == 32, "layout");
static_assert(offsetof(ConfigImage, oemDataLength) == 33, "layout");
static_assert(offsetof(ConfigImage, usbAudioType) == 34, "layout");
static_assert(offsetof(ConfigImage, extAudioType) == 35, "layout");
static_assert(offsetof(ConfigImage, reserved36) == 36, "layout");
static_assert(offsetof(ConfigImage, saturation) == 50, "layout");
static_assert(offsetof(ConfigImage, hue) == 51, "layout");
static_assert(offsetof(ConfigImage, contrast) == 52, "layout");
static_assert(offsetof(ConfigImage, brightness) == 53, "layout");
static_assert(offsetof(ConfigImage, sharpness) == 54, "layout");
static_assert(offsetof(ConfigImage, gamma) == 55, "layout");
static_assert(offsetof(ConfigImage, videoStandard) == 56, "layout");
static_assert(offsetof(ConfigImage, deinterlace) == 57, "layout");
static_assert(offsetof(ConfigImage, imageMaskLines) == 58, "layout");
static_assert(offsetof(ConfigImage, maskColor) == 59, "layout");
static_assert(offsetof(ConfigImage, lineFrequency) == 60, "layout");
static_assert(offsetof(ConfigImage, reserved61) == 61, "layout");
static_assert(offsetof(ConfigImage, gainFluorescent) == 67, "layout");
static_assert(offsetof(ConfigImage, gainIncandescent) == 70, "layout");
static_assert(offsetof(ConfigImage, gainDaylight) == 73, "layout");
static_assert(offsetof(ConfigImage, sensorDefects) == 76, "layout");
static_assert(offsetof(ConfigImage, payload) == kPayloadOffset, "layout");
static_assert(sizeof(ConfigImage) == kImageSize, "the image is exactly the EEPROM");

// The image as raw bytes in address order (what the EEPROM transfer moves).
inline uint8_t *ImageBytes(ConfigImage &img) {
  return reinterpret_cast<uint8_t *>(&img);
}
inline const uint8_t *ImageBytes(const ConfigImage &img) {
  return reinterpret_cast<const uint8_t *>(&img);
}

// Little-endian access to a field's bytes.
inline uint16_t GetLe16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline void SetLe16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint32_t GetLe32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void SetLe32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t GetSignature(const ConfigImage &img) {
  return GetLe32(img.signature);
}
inline void SetSignature(ConfigImage &img, uint32_t v) {
  SetLe32(img.signature, v);
}
inline bool HasSignature(const ConfigImage &img) {
  return GetSignature(img) == kImageSignature;
}
inline uint16_t GetVendorId(const ConfigImage &img) {
  return GetLe16(img.vendorId);
}
inline void SetVendorId(ConfigImage &img, uint16_t v) {
  SetLe16(img.vendorId, v);
}
inline uint16_t GetProductId(const ConfigImage &img) {
  return GetLe16(img.productId);
}
inline void SetProductId(ConfigImage &img, uint16_t v) {
  SetLe16(img.productId, v);
}
inline uint16_t GetUsbFlags(const ConfigImage &img) {
  return GetLe16(img.usbFlags);
}
inline void SetUsbFlags(ConfigImage &img, uint16_t v) {
  SetLe16(img.usbFlags, v);
}
inline uint32_t GetDriverFlags(const ConfigImage &img) {
  return GetLe32(img.driverFlags);
}
inline void SetDriverFlags(ConfigImage &img, uint32_t v) {
  SetLe32(img.driverFlags, v);
}

// String slot s (1..3) keeps its offset at byte 10 + 2s and its length at byte
// 11 + 2s. A slot is empty when its offset is 0, whatever its length says.
// Other slot numbers read as an empty slot and are ignored when written.
inline uint8_t SlotOffset(const ConfigImage &img, int slot) {
  return (slot >= 1 && slot <= kStringSlotCount) ? ImageBytes(img)[10 + 2 * slot] : 0;
}
inline uint8_t SlotLength(const ConfigImage &img, int slot) {
  return (slot >= 1 && slot <= kStringSlotCount) ? ImageBytes(img)[11 + 2 * slot] : 0;
}
inline void SetSlot(ConfigImage &img, int slot, uint8_t offset, uint8_t length) {
  if (slot < 1 || slot > kStringSlotCount) return;
  ImageBytes(img)[10 + 2 * slot] = offset;
  ImageBytes(img)[11 + 2 * slot] = length;
}

#endif  // QV_EPROM_CONFIG_IMAGE_H
