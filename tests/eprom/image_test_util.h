// Helpers shared by the image tests: building images byte by byte, and an
// independent check of what a well-formed image is.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config_image.h"

using ImageArray = std::array<uint8_t, 256>;

inline ImageArray BytesOf(const ConfigImage &img) {
  ImageArray a;
  std::memcpy(a.data(), &img, a.size());
  return a;
}

inline ConfigImage ImageOf(const ImageArray &a) {
  ConfigImage img;
  std::memcpy(&img, a.data(), a.size());
  return img;
}

inline std::vector<uint16_t> U16(const std::string &ascii) {
  return std::vector<uint16_t>(ascii.begin(), ascii.end());
}

inline std::string Narrow(const std::vector<uint16_t> &text) {
  std::string s;
  for (uint16_t u : text) s += static_cast<char>(u);
  return s;
}

// Writes a descriptor for an ASCII text at offset and records it in slot.
inline void PutDescriptor(ConfigImage &img, int slot, int offset, const std::string &ascii) {
  uint8_t *b = reinterpret_cast<uint8_t *>(&img);
  const int length = static_cast<int>(2 * ascii.size() + 4);
  b[offset] = static_cast<uint8_t>(length);
  b[offset + 1] = 0x03;
  for (size_t i = 0; i < ascii.size(); ++i) {
    b[offset + 2 + 2 * i] = static_cast<uint8_t>(ascii[i]);
    b[offset + 3 + 2 * i] = 0;
  }
  b[offset + length - 2] = 0;
  b[offset + length - 1] = 0;
  b[10 + 2 * slot] = static_cast<uint8_t>(offset);
  b[11 + 2 * slot] = static_cast<uint8_t>(length);
}

// The five rules of a well-formed image, read straight from the bytes. On
// failure *why names the broken rule.
inline bool IsWellFormed(const ConfigImage &img, std::string *why = nullptr) {
  const uint8_t *b = reinterpret_cast<const uint8_t *>(&img);
  auto fail = [why](const char *rule) {
    if (why) *why = rule;
    return false;
  };
  const int oem = b[33];
  const int start = 106 + oem;
  if (oem % 2 != 0) return fail("odd OEM length");
  if (start + b[13] + b[15] + b[17] > 256) return fail("overfull");
  int kindOf[4] = {-1, -1, -1, -1};
  for (int k = 0; k < 3; ++k) {
    const int s = (b[18] >> (2 * k)) & 3;
    if (s == 0) continue;
    if (kindOf[s] >= 0) return fail("two kinds share a slot");
    if (b[10 + 2 * s] == 0) return fail("kind refers to an empty slot");
    kindOf[s] = k;
  }
  for (int s = 1; s <= 3; ++s) {
    const int off = b[10 + 2 * s], len = b[11 + 2 * s];
    if (off == 0) {
      if (len != 0) return fail("empty slot with a length");
      continue;
    }
    if (off < start || off + len > 256) return fail("descriptor outside the string area");
    for (int t = s + 1; t <= 3; ++t) {
      const int o2 = b[10 + 2 * t], l2 = b[11 + 2 * t];
      if (o2 != 0 && off < o2 + l2 && o2 < off + len) return fail("descriptors overlap");
    }
  }
  return true;
}
