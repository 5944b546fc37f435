/*
 * Builds an .ico file in memory as a string of bytes. MakeIco grows the directory and the image
 * data side by side, taking each image's data from ImageBytes, and joins the two at the end.
 * Numbers are written low byte first through Put, so the layout does not depend on the host's byte
 * order.
 */
#include "ico_writer.h"

#include <stdint.h>

namespace {

void Put(std::string &out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// BITMAPINFOHEADER, 16-colour palette, XOR pixels, AND mask (all opaque).
std::string ImageBytes(const IcoImage &img) {
  const int n = img.size;
  // Rows are padded to whole 32-bit words: at n = 16 a colour row takes 8 bytes and a mask row 4,
  // so both halves take (8 + 4) * 16 = 192 bytes.
  const int xorRow = (n * 4 + 31) / 32 * 4, andRow = (n + 31) / 32 * 4;
  std::string out;
  Put(out, 40, 4);
  Put(out, static_cast<uint32_t>(n), 4);
  Put(out, static_cast<uint32_t>(2 * n), 4);  // XOR and AND halves
  Put(out, 1, 2);
  Put(out, 4, 2);
  Put(out, 0, 4);
  Put(out, static_cast<uint32_t>((xorRow + andRow) * n), 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, 16, 4);
  Put(out, 0, 4);
  for (uint32_t c = 0; c < 16; ++c) {
    Put(out, (c & 1 ? 0x80u : 0) | (c & 2 ? 0x8000u : 0) | (c & 4 ? 0x800000u : 0), 4);
  }
  for (int y = 0; y < n; ++y) {
    std::string row(static_cast<size_t>(xorRow), '\0');
    for (int x = 0; x < n; ++x) {
      const int colour = (x + y + img.seed) % 16;
      // Two pixels share a byte, the left one in the high half.
      row[static_cast<size_t>(x / 2)] |= static_cast<char>(x % 2 ? colour : colour << 4);
    }
    out += row;
  }
  out.append(static_cast<size_t>(andRow * n), '\0');
  return out;
}

}  // namespace

std::string MakeIco(const std::vector<IcoImage> &images) {
  std::string head, body;
  Put(head, 0, 2);
  Put(head, 1, 2);
  Put(head, static_cast<uint32_t>(images.size()), 2);
  // Image data starts after the 6-byte header and one 16-byte entry per image: two images give 6 +
  // 32 = 38.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const IcoImage &img : images) {
    const std::string bytes = ImageBytes(img);
    Put(head, static_cast<uint32_t>(img.size & 0xFF), 1);  // 256 is written as 0
    Put(head, static_cast<uint32_t>(img.size & 0xFF), 1);
    Put(head, 16, 1);
    Put(head, 0, 1);
    Put(head, 1, 2);
    Put(head, 4, 2);
    Put(head, static_cast<uint32_t>(bytes.size()), 4);
    Put(head, offset, 4);
    offset += static_cast<uint32_t>(bytes.size());
    body += bytes;
  }
  return head + body;
}
