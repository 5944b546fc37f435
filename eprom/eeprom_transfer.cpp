#include "eeprom_transfer.h"

#include "appframe/app_frame.h"
#include "custom_property.h"
#include "propdev/property_device.h"
#include "templates.h"
#include "warnings.h"

namespace {

constexpr ULONG kWordBytes = 4;
constexpr int kHalfWords = 32;  // bytes 0..127: all a 128-byte part holds
constexpr int kFullWords = 64;  // bytes 0..255
constexpr int kWriteAttempts = 10;
constexpr DWORD kPauseMs = 2;  // lets the part finish its internal cycle

constexpr LONG kNotReady = 21;    // ERROR_NOT_READY from GetI2cDeviceInfo
constexpr LONG kNoInterface = 6;  // what an unbound device answers
constexpr ULONG kFirstChip = 17;  // QV6150 camera chip
constexpr ULONG kLastChip = 20;   // QV6250, QV6260, QV6270 video chips: 18..20
constexpr ULONG kConfigVideo = 0x10;
constexpr ULONG kConfigSensor = 0x08;
constexpr ULONG kConfigVariant = 0x40;

bool IsSignature(const uint8_t *word) {
  return GetLe32(word) == kImageSignature;
}

bool ReadWord(ULONG subAddress, uint8_t *word) {
  return g_pDevice->ReadI2cSub8Ok(kEepromAddress, subAddress, kWordBytes, word);
}

// Writes words [first, last); returns false when any word failed all its
// attempts. Only failed attempts pause.
bool WriteWords(ConfigImage &image, int first, int last) {
  bool ok = true;
  for (int i = first; i < last; ++i) {
    const ULONG sub = static_cast<ULONG>(i) * kWordBytes;
    bool written = false;
    for (int attempt = 0; attempt < kWriteAttempts && !written; ++attempt) {
      written = g_pDevice->WriteI2cSub8Ok(kEepromAddress, sub, kWordBytes, ImageBytes(image) + sub);
      if (!written) Sleep(kPauseMs);
    }
    if (!written) ok = false;
  }
  return ok;
}

// Whether bytes 128..255 may go out after bytes 0..127 have been written. The
// write length comes from the used count alone and the part may hold only 128
// bytes, whose addresses wrap: writing the upper half there would put bytes
// 128..255 over the image's first 128 bytes. So once word 0 (the signature) is
// on the part, sub-address 128 is read: a 128-byte part answers with the
// signature just written. A failed read, or the signature, stops the write
// before the upper half; the part then keeps a correct first half and the
// write reports failure, since the image did not fit. A 256-byte part that
// happens to hold the signature at 128 is stopped the same way: the read's
// mirror test takes such a part for a 128-byte one too.
bool UpperHalfIsSeparate(const ConfigImage &image) {
  uint8_t probe[kWordBytes] = {0, 0, 0, 0};
  if (!ReadWord(kHalfWords * kWordBytes, probe)) return false;
  const uint8_t *first = ImageBytes(image);
  for (ULONG b = 0; b < kWordBytes; ++b) {
    if (probe[b] != first[b]) return true;
  }
  return false;
}

}  // namespace

LONG CheckEepromDevice(HWND owner, ULONG *format) {
  const LONG code =
      g_pDevice != nullptr ? g_pDevice->GetI2cDeviceInfo(kEepromAddress, format) : kNoInterface;
  if (code == 0) return 0;
  *format = 0;
  ShowWarning(owner, code == kNotReady ? "EPROM device not ready" : "EPROM device not detected");
  return code;
}

bool DetectEeprom(HWND owner, ConfigImage &image) {
  if (g_pDevice == nullptr) return false;  // the dialog ends before it gets here

  ULONG format = 0;
  if (g_pDevice->GetI2cDeviceInfo(kEepromAddress, &format) == 0) {
    uint8_t word[kWordBytes] = {0, 0, 0, 0};
    if (ReadWord(0, word) && IsSignature(word)) {
      ReadEeprom(owner, image);
      return true;
    }
  }

  ULONG chip = 0;
  if (!g_pDevice->GetPropertyOk(PROP_CHIP_ID, &chip)) chip = 0;
  if (chip < kFirstChip || chip > kLastChip) return false;

  ULONG config = 0;
  int kind;
  int variant;
  if (g_pDevice->GetPropertyOk(PROP_CHIP_CONFIG, &config)) {
    if (!(config & kConfigVideo)) {
      kind = TemplateCamera;
    } else {
      kind = (config & kConfigSensor) ? TemplateCombo : TemplateVideo;
    }
    variant = static_cast<int>(config & kConfigVariant);
  } else {
    // No configuration word: the chip number alone says what the board is.
    // The QV6150 (17) is the camera chip; the others are video chips. Without
    // the word there is no sign of a variant board either.
    kind = chip == kFirstChip ? TemplateCamera : TemplateVideo;
    variant = 0;
  }
  BuildTemplate(image, kind, static_cast<int>(chip), variant);
  return true;
}

void ReadEeprom(HWND owner, ConfigImage &image) {
  ULONG format = 0;
  if (CheckEepromDevice(owner, &format) != 0) {
    ShowWarning(owner, "EPROM device not found");
    ValidateImage(owner, image);
    return;
  }

  uint8_t word[kWordBytes] = {0, 0, 0, 0};
  if (!ReadWord(0, word) || !IsSignature(word)) {
    ShowWarning(owner, "Invalid EPROM Signature");
    return;
  }
  // Same buffer, not cleared: a failed mirror read leaves the signature in it,
  // and the part is then read as a 128-byte one.
  ReadWord(kHalfWords * kWordBytes, word);
  const int words = IsSignature(word) ? kHalfWords : kFullWords;

  bool ok = true;
  for (int i = 0; i < words; ++i) {
    const ULONG sub = static_cast<ULONG>(i) * kWordBytes;
    if (!ReadWord(sub, ImageBytes(image) + sub)) ok = false;
    Sleep(kPauseMs);
  }
  if (!ok) ShowWarning(owner, "Error while reading EPROM");
  ValidateImage(owner, image);
}

void WriteEeprom(HWND owner, ConfigImage &image, int used) {
  if (!ValidateImage(owner, image)) return;
  ULONG format = 0;
  if (CheckEepromDevice(owner, &format) != 0) {
    ShowWarning(owner, "EPROM device not found");
    return;
  }

  const int words = used <= kHalfWords * static_cast<int>(kWordBytes) ? kHalfWords : kFullWords;
  // Word 0 on its own first: the upper-half probe relies on the signature
  // being on the part.
  const bool signatureWritten = WriteWords(image, 0, 1);
  bool ok = WriteWords(image, 1, kHalfWords) && signatureWritten;
  if (words == kFullWords) {
    if (signatureWritten && UpperHalfIsSeparate(image)) {
      ok = WriteWords(image, kHalfWords, kFullWords) && ok;
    } else {
      ok = false;  // the image did not fit, or the part could not be measured
    }
  }
  ShowWarning(owner, ok ? "EPROM was programmed successfully" : "Error while writing EPROM");
}
