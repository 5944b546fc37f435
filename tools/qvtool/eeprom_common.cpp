/*
 * Tells whether a part holds an image, comparing just the words a write of it would cover, and
 * joins transfer messages into one text. FirstDifference takes its range from UsedOf, rules out a
 * part too small for it, then leaves the byte scan to FirstMismatch.
 */
#include "eeprom_common.h"

#include <cstdio>

#include "decoded_form.h"
#include "string_area.h"

int UsedOf(const ConfigImage &img) {
  ConfigImage copy = img;
  ImageSizes sizes = {};
  RecomputeSizes(copy, sizes);
  return sizes.used;
}

namespace {

std::string FirstMismatch(const ConfigImage &img, const PartContent &part, int words) {
  const uint8_t *bytes = ImageBytes(img);
  for (int i = 0; i < words * kEepromWordBytes; ++i) {
    if (bytes[i] == part.bytes[i]) continue;
    char text[160];
    // The XOR leaves set only the bits that differ, 0x0f against 0x0d giving 0x02, so FieldAt can
    // name the field within a shared byte.
    std::snprintf(text, sizeof text, "byte %d (0x%02x), %s: part 0x%02x, image 0x%02x", i, i,
                  FieldAt(img, static_cast<size_t>(i), static_cast<uint8_t>(bytes[i] ^ part.bytes[i]))
                      .c_str(),
                  part.bytes[i], bytes[i]);
    return text;
  }
  return std::string();
}

}  // namespace

std::string FirstDifference(const ConfigImage &img, const PartContent &part) {
  const int words = WordsForUsed(UsedOf(img));
  // Checked before the scan, which would otherwise compare bytes the part does not have. A part of
  // 128 bytes under an image needing 256 is reported at byte 128, the first one lacking.
  if (words > part.words) {
    const int lacking = part.words * kEepromWordBytes;
    char text[160];
    std::snprintf(text, sizeof text, "byte %d (0x%02x): the part holds %d bytes, the image needs %d", lacking,
                  lacking, lacking, words * kEepromWordBytes);
    return text;
  }
  return FirstMismatch(img, part, words);
}

std::string ReportText(const TransferReport &report) {
  std::string text;
  for (const char *m : report.messages) text += (text.empty() ? "" : "; ") + std::string(m);
  return text;
}
