/*
 * Pins down the byte layout of ConfigImage by going through it both ways: values set by accessors
 * are checked as raw bytes or fields, and raw bytes written directly are read back through
 * accessors and fields. Each test starts from a zeroed image, so a byte that changes unexpectedly
 * shows.
 */
#include "config_image.h"

#include <gtest/gtest.h>

#include "image_test_util.h"

namespace {

TEST(ConfigImageTest, SignatureIsStoredLittleEndianAndMustMatchExactly) {
  ConfigImage img{};
  SetSignature(img, kImageSignature);
  const ImageArray b = BytesOf(img);
  EXPECT_EQ(b[0], 0x3C);
  EXPECT_EQ(b[1], 0x7A);
  EXPECT_EQ(b[2], 0x67);
  EXPECT_EQ(b[3], 0x95);
  EXPECT_TRUE(HasSignature(img));
  // Flips one bit at a time, so a comparison that skipped any part of the 32 bits would be caught.
  for (int bit = 0; bit < 32; ++bit) {
    SetSignature(img, kImageSignature ^ (1u << bit));
    EXPECT_FALSE(HasSignature(img)) << "bit " << bit;
  }
}

// Each named accessor must land on its field's bytes, low byte first.
TEST(ConfigImageTest, MultiByteFieldsAreLittleEndianAtTheirOffsets) {
  struct Case {
    const char *field;
    void (*set)(ConfigImage &);
    int offset;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"vendorId", [](ConfigImage &i) { SetVendorId(i, 0x1234); }, 4, {0x34, 0x12}},
      {"productId", [](ConfigImage &i) { SetProductId(i, 0x6251); }, 6, {0x51, 0x62}},
      {"usbFlags", [](ConfigImage &i) { SetUsbFlags(i, 0xC023); }, 8, {0x23, 0xC0}},
      {"driverFlags",
       [](ConfigImage &i) { SetDriverFlags(i, 0x8E00FF01); },
       20,
       {0x01, 0xFF, 0x00, 0x8E}},
  };
  for (const Case &c : cases) {
    ConfigImage img{};
    c.set(img);
    ImageArray expected{};
    // The whole image is compared, not just the field, so a setter that also touches a
    // neighbouring byte fails. For driverFlags, 0x8E00FF01 must appear as 01 FF 00 8E at bytes 20
    // to 23.
    for (size_t i = 0; i < c.bytes.size(); ++i) expected[c.offset + i] = c.bytes[i];
    EXPECT_EQ(BytesOf(img), expected) << c.field;
  }
  // Now the getters, from bytes written by hand: 0x70 then 0x62 reads as 0x6270.
  ConfigImage img{};
  img.productId[0] = 0x70;
  img.productId[1] = 0x62;
  EXPECT_EQ(GetProductId(img), 0x6270);
  img.driverFlags[3] = 0x80;
  EXPECT_EQ(GetDriverFlags(img), 0x80000000u);
}

TEST(ConfigImageTest, SlotsSitAtTenPlusTwiceTheirNumber) {
  ConfigImage img{};
  SetSlot(img, 1, 106, 32);
  SetSlot(img, 2, 138, 12);
  SetSlot(img, 3, 150, 8);
  EXPECT_EQ(img.string1Offset, 106);
  EXPECT_EQ(img.string1Length, 32);
  EXPECT_EQ(img.string2Offset, 138);
  EXPECT_EQ(img.string2Length, 12);
  EXPECT_EQ(img.string3Offset, 150);
  EXPECT_EQ(img.string3Length, 8);
  EXPECT_EQ(SlotOffset(img, 2), 138);
  EXPECT_EQ(SlotLength(img, 3), 8);

  // Slot numbers outside 1..3 read as empty and write nothing.
  const ImageArray before = BytesOf(img);
  // The three real slots are already filled, so a stray write to them would show as well.
  for (int slot : {-1, 0, 4, 255}) {
    EXPECT_EQ(SlotOffset(img, slot), 0) << slot;
    EXPECT_EQ(SlotLength(img, slot), 0) << slot;
    SetSlot(img, slot, 0xAA, 0xBB);
  }
  EXPECT_EQ(BytesOf(img), before);
}

// Byte 255 is payload[149], which puts the start of the payload at 106; byte 75 is
// gainDaylight[2], so that array starts at 73.
TEST(ConfigImageTest, RawBytesAreTheFieldsInAddressOrder) {
  ConfigImage img{};
  ImageBytes(img)[33] = 10;
  ImageBytes(img)[255] = 0x5A;
  EXPECT_EQ(img.oemDataLength, 10);
  EXPECT_EQ(img.payload[149], 0x5A);
  img.gainDaylight[2] = 7;
  EXPECT_EQ(ImageBytes(static_cast<const ConfigImage &>(img))[75], 7);
}

}  // namespace
