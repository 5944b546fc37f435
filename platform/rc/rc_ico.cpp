// A plausibility check of .ico files: header, directory, and every image
// inside the file. The pixels are the window manager's business.
#include <stdint.h>

#include <string>

#include "rc_compile.h"

namespace {

// Reads `bytes` bytes at `at` as a little-endian number, highest byte first: 01 00 gives 1. It
// does no bounds check, so callers compare sizes first.
uint32_t Le(const std::string &d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
  return v;
}

}  // namespace

std::string CheckIcoFile(const std::string &data) {
  const size_t kHeader = 6, kEntry = 16;
  if (data.size() < kHeader) return "too short for an icon header";
  if (Le(data, 0, 2) != 0) return "reserved header field is not 0";
  if (Le(data, 2, 2) != 1) return "not an icon (type is not 1)";
  const uint32_t count = Le(data, 4, 2);
  if (count == 0) return "holds no image";
  // With two images the directory ends at 6 + 2 * 16 = 38, so a shorter file fails before the loop
  // reads its entries.
  if (kHeader + count * kEntry > data.size()) return "image directory runs past the end";
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = kHeader + i * kEntry;
    // Both are 64-bit so that offset + size cannot wrap around 32 bits and pass the check.
    const uint64_t size = Le(data, e + 8, 4), offset = Le(data, e + 12, 4);
    if (size == 0) return "image " + std::to_string(i + 1) + " is empty";
    if (offset < kHeader + count * kEntry || offset + size > data.size()) {
      return "image " + std::to_string(i + 1) + " lies outside the file";
    }
  }
  return "";
}
