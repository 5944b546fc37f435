// Decoding the .ico files behind icon handles: picks one image of the
// directory and turns its device-independent bitmap (1, 4, 8, 24 or 32 bits
// per pixel, with the AND mask) into straight RGBA. Every offset and size is
// checked against the file, so a damaged file is refused, never overrun.
// PNG-compressed entries are skipped (our icons are bitmaps).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace qvfltk {

struct IcoImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first
};

// Decodes the bitmap entry whose size is nearest to `wanted` pixels (wider
// ones win ties, then more colours). False with a reason on damaged input.
bool DecodeIco(const uint8_t *data, size_t size, int wanted, IcoImage *out, std::string *why);

}  // namespace qvfltk
