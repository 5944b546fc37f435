/*
 * Tests an image field by field and stops at the first bad value, so a later fault is reported
 * only once the earlier ones are gone.
 */
#include "validation.h"

const char *FirstValidationFault(const ConfigImage &img) {
  if (!HasSignature(img)) return "Invalid EPROM Signature";
  if (img.tunerType < 0x10) return "0x10 <= Tuner CFG <= 0xff";
  // Offset 0 marks an empty slot and passes; any other offset below the payload start would lay
  // the descriptor over the fields ahead of it.
  if (img.string1Offset != 0 && img.string1Offset < kPayloadOffset) {
    return "String1Off out of bound";
  }
  if (img.string2Offset != 0 && img.string2Offset < kPayloadOffset) {
    return "String2Off out of bound";
  }
  if (img.string3Offset != 0 && img.string3Offset < kPayloadOffset) {
    return "String3Off out of bound";
  }
  // Byte values widened to int: the sum cannot wrap.
  const int used = static_cast<int>(kPayloadOffset) + img.string1Length + img.string2Length +
                   img.string3Length + img.oemDataLength;
  // Strings and OEM data share the 150 bytes from 106 to 255: with one 32-byte string, 118 OEM
  // bytes still pass and 120 fail.
  if (used > static_cast<int>(kImageSize)) return "Invalid String Length";
  if (img.oemDataLength % 2 != 0) return "OEM reserved data length must be a multiple of 2";
  if (img.saturation > 0x3F) return "0x00 <= Saturation <= 0x3f";
  if (img.hue > 0x7F) return "0x00 <= Hue <= 0x7f";
  if (img.contrast > 0x3F) return "0x00 <= Contrast <= 0x3f";
  if (img.sharpness > 0x0F) return "0x00 <= Sharpness <= 0x0f";
  if (img.gamma > 0x3F) return "0x00 <= Gamma <= 0x3f";
  // Zero fails here, so this field has to be set explicitly after an image is cleared.
  if (img.deinterlace != 1 && img.deinterlace != 2) return "Invalid Deinterlace Value";
  if (img.imageMaskLines > 6) return "0x00 <= Image Mask <= 0x06";
  if (img.maskColor > 1) return "Invalid MaskColor Value";
  if (img.lineFrequency > 1) return "Invalid Line Frequency Value";
  return nullptr;
}
