/*
 * Builds icon files in memory and checks that DecodeIco returns their pixels, picks the right size
 * and refuses damaged data with a reason. Ico writes the directory and appends each image from
 * Bitmap, which packs its colour and mask rows with PackRow. Patterned supplies images as
 * functions of the coordinates; the same functions write the file and give ExpectPatterned its
 * expected values, so no stored pictures are needed.
 */
#include "ico_decode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace qvfltk {
namespace {

struct Rgba {
  uint8_t r, g, b, a;
};
bool operator==(const Rgba &x, const Rgba &y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

// Little-endian, as icon files require; Put32 builds on this by writing its low half first.
void Put16(std::vector<uint8_t> &v, uint32_t x) {
  v.push_back(x & 0xff);
  v.push_back((x >> 8) & 0xff);
}
void Put32(std::vector<uint8_t> &v, uint32_t x) {
  Put16(v, x & 0xffff);
  Put16(v, x >> 16);
}

// One image of an icon file, described by functions of (x, y), y = 0 on top.
struct Image {
  int w, h, bits;
  std::vector<Rgba> palette;                // bits <= 8
  std::function<uint32_t(int, int)> index;  // bits <= 8
  std::function<Rgba(int, int)> pixel;      // 24 and 32 bits
  // May be left empty; Bitmap then writes a mask of zeros, with nothing transparent.
  std::function<bool(int, int)> hole;       // AND mask: transparent
};

void PackRow(std::vector<uint8_t> &v, int w, int bits, const std::function<uint32_t(int)> &at) {
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 units, so 16 bytes with one of padding.
  size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  std::vector<uint8_t> row(stride, 0);
  for (int x = 0; x < w; ++x) {
    uint32_t value = at(x);
    if (bits < 8) {
      int per = 8 / bits;
      // The leftmost pixel takes the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0,
      // both in byte 0.
      row[x / per] |= value << (8 - bits * (x % per + 1));
    } else {
      for (int k = 0; k < bits / 8; ++k) row[x * (bits / 8) + k] = (value >> (8 * k)) & 0xff;
    }
  }
  v.insert(v.end(), row.begin(), row.end());
}

std::vector<uint8_t> Bitmap(const Image &im) {
  std::vector<uint8_t> v;
  Put32(v, 40);
  Put32(v, im.w);
  // The height field counts colour rows and mask rows together, so an image of 3 rows stores 6.
  Put32(v, im.h * 2);
  Put16(v, 1);
  Put16(v, im.bits);
  for (int i = 0; i < 6; ++i) Put32(v, 0);  // compression, sizes, resolution, colours
  if (im.bits <= 8) {
    // The palette is written at full length, 2 to the power of bits, because the colour count in
    // the header is left 0. Entries the image does not name are filled with zeros.
    for (int i = 0; i < (1 << im.bits); ++i) {
      Rgba c = i < static_cast<int>(im.palette.size()) ? im.palette[i] : Rgba{0, 0, 0, 0};
      v.insert(v.end(), {c.b, c.g, c.r, 0});
    }
  }
  // Bitmap rows are stored bottom row first, while the image functions count y from the top.
  for (int y = im.h - 1; y >= 0; --y) {
    PackRow(v, im.w, im.bits, [&](int x) -> uint32_t {
      if (im.bits <= 8) return im.index(x, y);
      Rgba c = im.pixel(x, y);
      // Blue lands in the lowest byte and is written first. At 24 bits PackRow takes three bytes,
      // so alpha is dropped.
      return c.b | (c.g << 8) | (c.r << 16) | (static_cast<uint32_t>(c.a) << 24);
    });
  }
  // The mask follows the colour rows as a 1-bit image with the same padding and the same bottom-up
  // order.
  for (int y = im.h - 1; y >= 0; --y)
    PackRow(v, im.w, 1, [&](int x) -> uint32_t { return im.hole && im.hole(x, y) ? 1 : 0; });
  return v;
}

std::vector<uint8_t> Ico(const std::vector<Image> &images) {
  std::vector<uint8_t> v;
  Put16(v, 0);
  Put16(v, 1);
  Put16(v, static_cast<uint32_t>(images.size()));
  std::vector<std::vector<uint8_t>> bitmaps;
  for (const Image &im : images) bitmaps.push_back(Bitmap(im));
  // The first bitmap follows a 6-byte header and 16 bytes per directory entry: at 22 for one
  // image, at 54 for three.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    v.push_back(static_cast<uint8_t>(images[i].w));
    v.push_back(static_cast<uint8_t>(images[i].h));
    v.push_back(0);
    v.push_back(0);
    Put16(v, 1);
    Put16(v, images[i].bits);
    Put32(v, static_cast<uint32_t>(bitmaps[i].size()));
    Put32(v, offset);
    offset += static_cast<uint32_t>(bitmaps[i].size());
  }
  for (const auto &b : bitmaps) v.insert(v.end(), b.begin(), b.end());
  return v;
}

// No bounds check: x and y must lie inside the decoded image.
Rgba At(const IcoImage &im, int x, int y) {
  const uint8_t *p = &im.rgba[(static_cast<size_t>(y) * im.width + x) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// A picture that tells rows, columns and the mask apart.
Image Patterned(int w, int h, int bits) {
  Image im{w, h, bits, {kRed, kGreen, kBlue}, nullptr, nullptr, nullptr};
  // Row 0 runs 0, 1, 2 and row 1 runs 2, 0, 1, so neighbours differ in both directions and a
  // shifted or flipped row shows.
  im.index = [](int x, int y) -> uint32_t { return (x + 2 * y) % 3; };
  im.pixel = [](int x, int y) -> Rgba {
    return Rgba{static_cast<uint8_t>(10 * x), static_cast<uint8_t>(20 * y), 7, 200};
  };
  // A single hole in the top left corner reveals a mask that is mirrored or upside down.
  im.hole = [](int x, int y) { return x == 0 && y == 0; };
  return im;
}

// With alphaFromMask the expected alpha is 0 in the hole and 255 elsewhere; otherwise it is the
// alpha of the pixel function. The size assertions come first because At would read out of range
// in a smaller image.
void ExpectPatterned(const IcoImage &out, const Image &im, bool alphaFromMask) {
  ASSERT_EQ(out.width, im.w);
  ASSERT_EQ(out.height, im.h);
  for (int y = 0; y < im.h; ++y) {
    for (int x = 0; x < im.w; ++x) {
      Rgba want = im.bits <= 8 ? im.palette[im.index(x, y)] : im.pixel(x, y);
      if (alphaFromMask) want.a = im.hole(x, y) ? 0 : 255;
      EXPECT_EQ(At(out, x, y), want) << "bits " << im.bits << " at " << x << "," << y;
    }
  }
}

TEST(DecodeIco, EveryColourDepthWithItsMask) {
  for (int bits : {1, 4, 8, 24}) {
    Image im = Patterned(5, 3, bits);  // odd width: padded rows
    // One bit holds only indices 0 and 1, and the usual pattern also yields 2.
    if (bits == 1) im.index = [](int x, int y) -> uint32_t { return (x + y) % 2; };
    IcoImage out;
    std::string why;
    std::vector<uint8_t> file = Ico({im});
    ASSERT_TRUE(DecodeIco(file.data(), file.size(), 32, &out, &why)) << bits << ": " << why;
    ExpectPatterned(out, im, true);
  }
}

TEST(DecodeIco, ThirtyTwoBitsUseAlphaUnlessItIsAllZero) {
  Image im = Patterned(4, 2, 32);
  IcoImage out;
  std::string why;
  std::vector<uint8_t> file = Ico({im});
  ASSERT_TRUE(DecodeIco(file.data(), file.size(), 32, &out, &why)) << why;
  // The hole at (0, 0) is expected to keep alpha 200, so the mask must have no effect here.
  ExpectPatterned(out, im, false);

  // An icon of the old kind: alpha all zero, the mask says what shows.
  im.pixel = [](int x, int y) -> Rgba {
    return Rgba{1, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0};
  };
  file = Ico({im});
  ASSERT_TRUE(DecodeIco(file.data(), file.size(), 32, &out, &why)) << why;
  ExpectPatterned(out, im, true);
}

TEST(DecodeIco, PicksTheSizeNearestToTheWantedOne) {
  std::vector<uint8_t> file =
      Ico({Patterned(16, 16, 4), Patterned(32, 32, 4), Patterned(48, 48, 4)});
  struct Case {
    int wanted, got;
  };
  // For 20, size 16 is 4 away and 32 is 12 away, so 16 wins. 24 is equally far from both, and the
  // larger one is expected. Requests beyond either end get the last size there.
  static const Case kCases[] = {{32, 32}, {16, 16}, {20, 16}, {24, 32}, {100, 48}, {1, 16}};
  for (const Case &c : kCases) {
    IcoImage out;
    std::string why;
    ASSERT_TRUE(DecodeIco(file.data(), file.size(), c.wanted, &out, &why)) << why;
    EXPECT_EQ(out.width, c.got) << "wanted " << c.wanted;
  }
}

TEST(DecodeIco, EveryCutShortFileIsRefused) {
  std::vector<uint8_t> file = Ico({Patterned(7, 5, 8)});
  // Covers every length from 0 to one byte short. The last bytes are only padding of a mask row,
  // and losing even one of them must be refused.
  for (size_t n = 0; n < file.size(); ++n) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + n);  // exact size: ASan sees overruns
    IcoImage out;
    std::string why;
    EXPECT_FALSE(DecodeIco(cut.data(), cut.size(), 32, &out, &why)) << "length " << n;
    EXPECT_FALSE(why.empty());
  }
}

TEST(DecodeIco, DamagedFilesAreRefusedWithAReason) {
  struct Case {
    const char *name;
    std::function<void(std::vector<uint8_t> &)> damage;
    const char *why;
  };
  // Offsets from here fall in the 40-byte bitmap header: 8 is the doubled height, 14 the depth, 16
  // the compression and 32 the colour count. Setting byte 33 to 2 makes that count 512, more than
  // 8 bits can index. In the directory, byte 6 + 12 + 2 is the third byte of the image offset,
  // which turns 0x16 into 0x7f0016.
  const size_t bmp = 6 + 16;  // the only image starts after the directory
  const Case kCases[] = {
      {"not an icon", [](std::vector<uint8_t> &f) { f[2] = 2; }, "not an icon file"},
      {"no images", [](std::vector<uint8_t> &f) { f[4] = 0; }, "icon file without images"},
      {"image beyond the file", [](std::vector<uint8_t> &f) { f[6 + 12 + 2] = 0x7f; },
       "no bitmap image in the icon file"},
      {"PNG image only",
       [bmp](std::vector<uint8_t> &f) {
         f[bmp] = 0x89, f[bmp + 1] = 'P', f[bmp + 2] = 'N', f[bmp + 3] = 'G';
       },
       "no bitmap image in the icon file"},
      {"odd row count", [bmp](std::vector<uint8_t> &f) { f[bmp + 8] = 9; },
       "bitmap size out of range"},
      {"compressed", [bmp](std::vector<uint8_t> &f) { f[bmp + 16] = 1; }, "compressed bitmap"},
      {"two colours, index 2 used", [bmp](std::vector<uint8_t> &f) { f[bmp + 32] = 2; },
       "colour index beyond the palette"},
      {"huge palette", [bmp](std::vector<uint8_t> &f) { f[bmp + 33] = 2; }, "palette too large"},
      {"depth 16", [bmp](std::vector<uint8_t> &f) { f[bmp + 14] = 16; },
       "unsupported colour depth"},
  };
  for (const Case &c : kCases) {
    // A fresh file for each case, so that one damage does not hide another.
    std::vector<uint8_t> file = Ico({Patterned(4, 4, 8)});
    c.damage(file);
    IcoImage out;
    std::string why;
    EXPECT_FALSE(DecodeIco(file.data(), file.size(), 32, &out, &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
}

TEST(DecodeIco, TheProgramsIconShowsBothSizes) {
  std::ifstream in(QV_SOURCE_DIR "/demo/qvProbe.ico", std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened also reads as empty, so this catches a wrong path.
  ASSERT_FALSE(file.empty());
  for (int size : {32, 16}) {
    IcoImage out;
    std::string why;
    ASSERT_TRUE(DecodeIco(file.data(), file.size(), size, &out, &why)) << why;
    EXPECT_EQ(out.width, size);
    EXPECT_EQ(out.height, size);
    size_t opaque = 0;
    // Starts at 3 and steps by 4 to visit the alpha bytes only; an icon decoded as fully
    // transparent would have the right size but fail here.
    for (size_t i = 3; i < out.rgba.size(); i += 4) opaque += out.rgba[i] == 255;
    EXPECT_GT(opaque, 0u);
  }
}

}  // namespace
}  // namespace qvfltk
