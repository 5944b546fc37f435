// Malformed images and sizes: every operation must stay inside the 256 bytes
// and keep the map, the slots and the sizes in agreement with what it stored.
// The images are heap objects of exactly 256 bytes, so the sanitizer build
// catches any access beyond them.
#include "string_area.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image_test_util.h"

namespace {

class StringBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override { *img_ = ConfigImage{}; }
  ConfigImage &img() { return *img_; }
  size_t Place(StringKind kind, const std::vector<uint16_t> &text) {
    return PlaceStringText(img(), sizes_, kind, text.data(), text.size());
  }
  std::vector<uint16_t> Read(int slot, size_t cap = kMaxSlotTextUnits) {
    std::unique_ptr<uint16_t[]> out(new uint16_t[cap]);
    const size_t n = ReadSlotText(img(), slot, out.get(), cap);
    return std::vector<uint16_t>(out.get(), out.get() + n);
  }
  // Compared in 32 bits, as the sizes hold them.
  void ExpectSizesFollowImage() {
    const int64_t used = int64_t{106} + sizes_.oemLength + img().string1Length +
                         img().string2Length + img().string3Length;
    EXPECT_EQ(static_cast<uint32_t>(sizes_.used), static_cast<uint32_t>(used));
    EXPECT_EQ(static_cast<uint32_t>(sizes_.available),
              static_cast<uint32_t>(int64_t{sizes_.total} - used));
  }

  std::unique_ptr<ConfigImage> img_{new ConfigImage};
  ImageSizes sizes_{256, 0, 106, 150};
};

TEST_F(StringBoundsTest, ReadStopsAtByte255WithoutATerminator) {
  struct Case {
    int offset;
    size_t units;
  };
  // Text from offset + 2; a half character at byte 255 is not read.
  const Case cases[] = {{200, 27}, {201, 26}, {253, 0}, {254, 0}, {255, 0}, {1, 126}};
  for (const Case &c : cases) {
    ImageArray a;
    a.fill(0x41);
    ConfigImage filled = ImageOf(a);
    *img_ = filled;
    img().string2Offset = static_cast<uint8_t>(c.offset);
    EXPECT_EQ(Read(2).size(), c.units) << c.offset;
    EXPECT_EQ(Read(2, 3).size(), std::min<size_t>(3, c.units)) << c.offset;
  }
}

TEST_F(StringBoundsTest, LongTextIsCutToWhatFits) {
  // No OEM data and no other string: 73 characters fit.
  EXPECT_EQ(Place(StringVendor, std::vector<uint16_t>(100, 'a')), 73u);
  EXPECT_EQ(img().string1Offset, 106);
  EXPECT_EQ(img().string1Length, 150);
  EXPECT_EQ(img().stringMap, 0x01);
  EXPECT_EQ(sizes_.used, 256);
  EXPECT_EQ(sizes_.available, 0);
  EXPECT_EQ(Read(1).size(), 73u);
  ExpectSizesFollowImage();

  // The area is full: another string is not stored at all.
  EXPECT_EQ(Place(StringProduct, U16("x")), 0u);
  EXPECT_EQ(img().stringMap, 0x01);
  EXPECT_EQ(img().string2Offset, 0);
  EXPECT_EQ(sizes_.used, 256);
  ExpectSizesFollowImage();
}

TEST_F(StringBoundsTest, CutDropsAHighSurrogateWithoutItsPartner) {
  std::vector<uint16_t> text(72, 'a');
  text.push_back(0xD83D);  // unit 73 would be the last that fits
  text.push_back(0xDE00);
  EXPECT_EQ(Place(StringSerial, text), 72u);
  EXPECT_EQ(img().string1Length, 148);
  EXPECT_EQ(Read(1), std::vector<uint16_t>(72, 'a'));

  // Not cut: a pair that fits, and a lone surrogate the text ends with, stay.
  text.resize(71);
  text.push_back(0xD83D);
  text.push_back(0xDE00);
  EXPECT_EQ(Place(StringSerial, text), 73u);
  text.pop_back();
  EXPECT_EQ(Place(StringSerial, text), 72u);
  EXPECT_EQ(Read(1).back(), 0xD83D);

  // Only the pair's half goes: a lone high surrogate before it stays.
  text.assign(71, 'a');
  text.insert(text.end(), {0xD800, 0xD801, 0xDC00});
  EXPECT_EQ(Place(StringSerial, text), 72u);
  EXPECT_EQ(Read(1).back(), 0xD800);
  // A lone high surrogate at the cut is no pair: it is stored.
  text.assign(72, 'a');
  text.insert(text.end(), {0xD800, 'b'});
  EXPECT_EQ(Place(StringSerial, text), 73u);
}

TEST_F(StringBoundsTest, TextEndsAtAZeroUnit) {
  EXPECT_EQ(Place(StringVendor, {'a', 'b', 0, 'c'}), 2u);
  EXPECT_EQ(img().string1Length, 8);
  EXPECT_EQ(Place(StringVendor, {0, 'c'}), 0u);
  EXPECT_EQ(img().stringMap, 0);
}

// OEM lengths that leave little or no string area, as sizes and image hold them.
TEST_F(StringBoundsTest, OemLengthLimitsTheStringArea) {
  struct Case {
    int32_t oemLength;
    std::string text;
    size_t stored;
  };
  const Case
      cases[] =
          {
              {144, "ab", 1},  {146, "ab", 0}, {148, "a", 0},       {150, "a", 0},
              {200, "a", 0},   {-2, "a", 0},   {INT32_MIN, "a", 0}, {INT32_MAX, "a", 0},
              {0x100, "a", 0},  // the image keeps 0, the sizes say 256 until recomputed
          };
  for (const Case &c : cases) {
    *img_ = ConfigImage{};
    SetOemLengthValues(img(), sizes_, 256, c.oemLength);
    const ImageArray before = BytesOf(img());
    EXPECT_EQ(Place(StringProduct, U16(c.text)), c.stored) << c.oemLength;
    ExpectSizesFollowImage();
    ImageArray after = BytesOf(img());
    if (c.stored == 0) {
      EXPECT_EQ(after, before) << c.oemLength;
    } else {
      EXPECT_EQ(img().string1Offset, 106 + c.oemLength);
    }
  }
}

TEST_F(StringBoundsTest, OverfullImageStoresNothingAndMovesNothing) {
  img().oemDataLength = 100;
  PutDescriptor(img(), 1, 216, "abcdefghijklmnopqr");  // 40 bytes at the end
  PutDescriptor(img(), 2, 140, "ABCDEFGHIJKLMNOPQR");  // in the OEM data
  img().stringMap = 0x01 | 0x20;                       // vendor 1, serial 2
  RecomputeSizes(img(), sizes_);
  EXPECT_EQ(sizes_.used, 286);
  EXPECT_EQ(sizes_.available, -30);
  const ImageArray before = BytesOf(img());

  EXPECT_EQ(Place(StringProduct, U16("p")), 0u);
  EXPECT_EQ(BytesOf(img()), before);
  EXPECT_EQ(sizes_.used, 286);

  // Removing a string makes room to pack the other behind the OEM data.
  EXPECT_EQ(Place(StringVendor, {}), 0u);
  EXPECT_EQ(img().stringMap, 0x20);
  EXPECT_EQ(img().string1Offset, 0);
  EXPECT_EQ(img().string2Offset, 206);
  EXPECT_EQ(Read(2), U16("ABCDEFGHIJKLMNOPQR"));
  EXPECT_EQ(sizes_.used, 246);
  ExpectSizesFollowImage();
}

TEST_F(StringBoundsTest, PackMovesRecordedLengthsAndStopsAtTheEnd) {
  // Slot 1 claims 32 bytes from 250; only 6 exist. Slot 3 holds a descriptor
  // whose text runs on without a terminator into the bytes behind it.
  ImageArray a{};
  for (int i = 106; i < 256; ++i) a[i] = static_cast<uint8_t>(i);
  *img_ = ImageOf(a);
  img().string1Offset = 250;
  img().string1Length = 32;
  img().string3Offset = 180;
  img().string3Length = 8;
  img().stringMap = 0x01 | 0x30;

  EXPECT_TRUE(PackStringArea(img(), 0));
  EXPECT_EQ(img().string3Offset, 106);
  EXPECT_EQ(img().string1Offset, 114);
  const ImageArray b = BytesOf(img());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b[106 + i], 180 + i) << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b[114 + i], 250 + i) << i;

  // Destinations are checked before anything moves.
  const ImageArray packed = BytesOf(img());
  EXPECT_FALSE(PackStringArea(img(), 120));  // 226 + 40 > 256
  EXPECT_FALSE(PackStringArea(img(), -1));
  EXPECT_EQ(BytesOf(img()), packed);
  EXPECT_TRUE(PackStringArea(img(), 110));  // upwards, over its own old bytes
  EXPECT_EQ(img().string3Offset, 216);
  EXPECT_EQ(img().string1Offset, 224);
  const ImageArray c = BytesOf(img());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c[216 + i], 180 + i) << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c[224 + i], 250 + i) << i;
}

TEST_F(StringBoundsTest, ZeroLengthSlotAtTheVeryEndIsNotMovedPastIt) {
  img().string1Offset = 200;
  img().string1Length = 0;
  EXPECT_FALSE(PackStringArea(img(), 150));  // its offset would be 256
  EXPECT_EQ(img().string1Offset, 200);
  EXPECT_TRUE(PackStringArea(img(), 148));
  EXPECT_EQ(img().string1Offset, 254);
}

TEST_F(StringBoundsTest, SharedSlotsAndStrayLengthsAreSortedOut) {
  PutDescriptor(img(), 1, 106, "same");
  img().stringMap = 0x05;   // vendor and product both in slot 1
  img().string2Length = 9;  // an empty slot with a stray length
  img().stringMap |= 0x30;  // serial names the empty slot 3
  RecomputeSizes(img(), sizes_);
  EXPECT_EQ(sizes_.used, 127);

  // Product loses its descriptor with the vendor's; the stray length goes.
  EXPECT_EQ(Place(StringVendor, U16("v")), 1u);
  EXPECT_EQ(img().stringMap, 0x31);
  EXPECT_EQ(img().string1Offset, 106);
  EXPECT_EQ(img().string1Length, 6);
  EXPECT_EQ(img().string2Length, 0);
  EXPECT_EQ(sizes_.used, 112);
  ExpectSizesFollowImage();

  // The serial's claim on an empty slot is dropped with its old string.
  EXPECT_EQ(Place(StringSerial, U16("s")), 1u);
  EXPECT_EQ(img().stringMap, 0x21);
  EXPECT_EQ(img().string2Offset, 112);
  EXPECT_EQ(sizes_.used, 118);
  EXPECT_TRUE(IsWellFormed(img()));

  // Removing a string that another kind also names leaves neither naming it.
  PutDescriptor(img(), 3, 118, "t");
  img().stringMap = 0x01 | 0x0C | 0x30;  // product and serial both name slot 3
  EXPECT_EQ(Place(StringSerial, {}), 0u);
  EXPECT_EQ(img().stringMap, 0x01);
  EXPECT_EQ(img().string3Offset, 0);
  EXPECT_TRUE(IsWellFormed(img()));
}

TEST_F(StringBoundsTest, NoFreeSlotStoresNothing) {
  PutDescriptor(img(), 1, 106, "a");
  PutDescriptor(img(), 2, 112, "b");
  PutDescriptor(img(), 3, 118, "c");
  img().stringMap = 0xC0;  // three strings no kind refers to
  RecomputeSizes(img(), sizes_);
  const ImageArray before = BytesOf(img());
  EXPECT_EQ(Place(StringVendor, U16("v")), 0u);
  EXPECT_EQ(BytesOf(img()), before);
}

TEST_F(StringBoundsTest, UnknownKindChangesNothing) {
  img().stringMap = 0xFF;
  const ImageArray before = BytesOf(img());
  const ImageSizes sizes = sizes_;
  EXPECT_EQ(Place(static_cast<StringKind>(3), U16("x")), 0u);
  EXPECT_EQ(BytesOf(img()), before);
  EXPECT_EQ(sizes_.used, sizes.used);
  EXPECT_EQ(KindSlot(img(), static_cast<StringKind>(3)), 0);
}

}  // namespace
