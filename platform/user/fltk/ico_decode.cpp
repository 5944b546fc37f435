/*
 * Decodes one image of an icon file into top-down RGBA pixels. DecodeIco checks the directory,
 * collects the entries that lie inside the file and are not PNG, and picks the one nearest the
 * wanted size. DecodeBitmap then checks the header and all offsets before it reads pixels, and
 * settles transparency from alpha or the mask. Failures return false with a reason; the output may
 * already be partly filled by then.
 */
#include "ico_decode.h"

#include <stdlib.h>

#include <algorithm>

namespace qvfltk {
namespace {

const size_t kDirHeader = 6, kDirEntry = 16, kInfoHeader = 40;

uint32_t Le16(const uint8_t *p) {
  return p[0] | (p[1] << 8);
}
uint32_t Le32(const uint8_t *p) {
  // The top byte is widened to unsigned first, since shifting a byte of 0x80 or more by 24 would
  // overflow an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Entry {
  int size;  // the directory's nominal width (0 means 256)
  int bits;
  uint32_t offset, length;
};

// Bytes per row of a bitmap: padded to 32 bits.
size_t Stride(int width, int bits) {
  // A 1-bit row of 33 pixels gives (33 + 31) / 32 = 2 words, so 8 bytes.
  return ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
}

bool Fail(std::string *why, const char *reason) {
  if (why) *why = reason;
  return false;
}

// The index of the colour (or the packed pixel) at column x of a row.
uint32_t IndexAt(const uint8_t *row, int x, int bits) {
  // The leftmost pixel sits in the highest bits: at 1 bit, x = 9 reads bit 6 of byte 1; at 4 bits,
  // an even x takes the high half.
  switch (bits) {
    case 1:
      return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
      return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xf;
    default:
      return row[x];
  }
}

bool DecodeBitmap(const uint8_t *p, size_t n, IcoImage *out, std::string *why) {
  if (n < kInfoHeader || Le32(p) < kInfoHeader) return Fail(why, "bitmap header cut short");
  uint32_t headerSize = Le32(p);
  int32_t width = static_cast<int32_t>(Le32(p + 4));
  int32_t height2 = static_cast<int32_t>(Le32(p + 8));  // colour and mask rows together
  int bits = static_cast<int>(Le16(p + 14));
  uint32_t compression = Le32(p + 16);
  uint32_t colorsUsed = Le32(p + 32);
  // These limits also keep the size products below small. The stored height counts colour and mask
  // rows, so a 32-pixel icon says 64 and an odd value is refused.
  if (width <= 0 || width > 256 || height2 <= 0 || height2 > 512 || height2 % 2)
    return Fail(why, "bitmap size out of range");
  if (compression != 0) return Fail(why, "compressed bitmap");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return Fail(why, "unsupported colour depth");
  int height = height2 / 2;
  // A colour count of 0 stands for the full palette, 16 entries at 4 bits. Deeper images have no
  // palette here.
  size_t paletteCount = bits <= 8 ? (colorsUsed ? colorsUsed : (1u << bits)) : 0;
  if (paletteCount > 256) return Fail(why, "palette too large");
  if (headerSize > n) return Fail(why, "bitmap header cut short");
  size_t palette = headerSize;
  size_t pixels = palette + paletteCount * 4;
  size_t colorStride = Stride(width, bits), maskStride = Stride(width, 1);
  size_t mask = pixels + colorStride * height;
  if (mask > n) return Fail(why, "bitmap pixels cut short");
  // Some 32-bit icons leave the mask out: their alpha alone counts.
  bool hasMask = mask + maskStride * height <= n;
  if (!hasMask && bits != 32) return Fail(why, "bitmap mask cut short");

  out->width = width;
  out->height = height;
  out->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const uint8_t *row = p + pixels + colorStride * (height - 1 - y);  // bottom-up
    for (int x = 0; x < width; ++x) {
      uint8_t *d = &out->rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (bits <= 8) {
        uint32_t i = IndexAt(row, x, bits);
        if (i >= paletteCount) return Fail(why, "colour index beyond the palette");
        const uint8_t *q = p + palette + i * 4;  // blue, green, red, unused
        d[0] = q[2], d[1] = q[1], d[2] = q[0], d[3] = 255;
      } else {
        const uint8_t *q = row + x * (bits / 8);
        d[0] = q[2], d[1] = q[1], d[2] = q[0];
        d[3] = bits == 32 ? q[3] : 255;
        // Notes whether any pixel has alpha. If all are 0, the channel is taken as unused, and the
        // mask decides instead of leaving the icon invisible.
        if (bits == 32 && q[3]) anyAlpha = true;
      }
    }
  }
  if (bits == 32 && anyAlpha) return true;
  if (!hasMask) {
    // With neither alpha nor a mask, the whole image becomes opaque.
    for (size_t i = 3; i < out->rgba.size(); i += 4) out->rgba[i] = 255;
    return true;
  }
  // The mask is stored bottom-up like the colours; a set bit means transparent.
  for (int y = 0; y < height; ++y) {
    const uint8_t *row = p + mask + maskStride * (height - 1 - y);
    for (int x = 0; x < width; ++x)
      out->rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] = IndexAt(row, x, 1) ? 0 : 255;
  }
  return true;
}

}  // namespace

bool DecodeIco(const uint8_t *data, size_t size, int wanted, IcoImage *out, std::string *why) {
  if (!data || size < kDirHeader) return Fail(why, "not an icon file");
  if (Le16(data) != 0 || Le16(data + 2) != 1) return Fail(why, "not an icon file");
  size_t count = Le16(data + 4);
  if (count == 0) return Fail(why, "icon file without images");
  if (kDirHeader + count * kDirEntry > size) return Fail(why, "icon directory cut short");

  std::vector<Entry> entries;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t *e = data + kDirHeader + i * kDirEntry;
    Entry en{e[0] ? e[0] : 256, static_cast<int>(Le16(e + 6)), Le32(e + 12), Le32(e + 8)};
    // The offset is tested first, so size - offset cannot wrap. A bad entry is skipped and the
    // others stay usable.
    if (en.offset > size || en.length > size - en.offset) continue;
    static const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    if (en.length >= 4 && std::equal(kPng, kPng + 4, data + en.offset)) continue;
    entries.push_back(en);
  }
  if (entries.empty()) return Fail(why, "no bitmap image in the icon file");
  const Entry *best = nullptr;
  for (const Entry &e : entries) {
    if (!best) {
      best = &e;
      continue;
    }
    // The nearest size wins, then the larger, then the deeper: with 32 wanted, 16 and 48 are both
    // 16 away and 48 is taken. best points into entries, which no longer grows here.
    int d = abs(e.size - wanted), bd = abs(best->size - wanted);
    if (d < bd ||
        (d == bd && (e.size > best->size || (e.size == best->size && e.bits > best->bits))))
      best = &e;
  }
  return DecodeBitmap(data + best->offset, best->length, out, why);
}

}  // namespace qvfltk
