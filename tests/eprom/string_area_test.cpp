// The string area as the dialog drives it: every edit notification places a
// string and then shows the OEM length, which recomputes the sizes.
#include "string_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_test_util.h"
#include "templates.h"

namespace {

// A complete expected layout. Index 0 of both arrays is slot 1, and an empty slot has offset and
// length 0. stringMap gives each kind two bits that hold its slot number, 0 for no string: vendor
// from bit 0, product from bit 2, serial from bit 4. So 0x36 means vendor in slot 2, product in
// slot 1 and serial in slot 3.
struct Layout {
  int offset[3];
  int length[3];
  int stringMap;
  int used;
  int available;
};

// Each test gets a fresh fixture, so the image and the sizes start zeroed. A test that sets image
// fields directly has to call RecomputeSizes before ExpectLayout, or sizes_ still describes the
// earlier state.
class StringAreaTest : public ::testing::Test {
 protected:
  // The dialog's handling of one notification of a string edit.
  void Place(StringKind kind, const std::string &text) {
    const std::vector<uint16_t> u = U16(text);
    PlaceStringText(img_, sizes_, kind, u.data(), u.size());
    RecomputeSizes(img_, sizes_);
  }
  // Typing a text one key at a time: each keystroke places the text so far.
  void Type(StringKind kind, const std::string &text) {
    for (size_t i = 1; i <= text.size(); ++i) Place(kind, text.substr(0, i));
  }
  // What a refresh does: each edit is set from its slot, which re-places it.
  void Refresh() {
    for (StringKind kind : {StringVendor, StringProduct, StringSerial}) {
      // The text is read out before Place moves anything. A kind without a string has slot 0,
      // which reads as empty, and placing that empty text has to leave the layout alone.
      Place(kind, Text(KindSlot(img_, kind)));
    }
  }
  std::string Text(int slot) const {
    std::vector<uint16_t> out(kMaxSlotTextUnits);
    // The vector is given its full capacity first, then cut to the number of units that
    // ReadSlotText reports.
    out.resize(ReadSlotText(img_, slot, out.data(), out.size()));
    return Narrow(out);
  }
  std::string KindText(StringKind kind) const { return Text(KindSlot(img_, kind)); }
  void ExpectLayout(const Layout &want, const char *step) {
    for (int s = 1; s <= 3; ++s) {
      EXPECT_EQ(SlotOffset(img_, s), want.offset[s - 1]) << step << ": slot " << s;
      EXPECT_EQ(SlotLength(img_, s), want.length[s - 1]) << step << ": slot " << s;
    }
    EXPECT_EQ(img_.stringMap, want.stringMap) << step;
    EXPECT_EQ(sizes_.used, want.used) << step;
    EXPECT_EQ(sizes_.available, want.available) << step;
    EXPECT_EQ(sizes_.total, 256) << step;
    EXPECT_EQ(sizes_.oemLength, img_.oemDataLength) << step;
  }

  ConfigImage img_{};
  ImageSizes sizes_{};
};

TEST_F(StringAreaTest, VideoTemplateThenVendorEditsAndProductRemoval) {
  // A descriptor takes 2 * characters + 4 bytes, so the 14 characters of the product take 32. With
  // no OEM data the strings begin at 106, which makes 106 + 32 = 138 used and 256 - 138 = 118
  // available.
  BuildTemplate(img_, TemplateVideo, 18, 0);
  RecomputeSizes(img_, sizes_);
  ExpectLayout({{106, 0, 0}, {32, 0, 0}, 0x04, 138, 118}, "template shown");
  Refresh();
  ExpectLayout({{106, 0, 0}, {32, 0, 0}, 0x04, 138, 118}, "template refreshed");
  EXPECT_EQ(KindText(StringProduct), "USB 6250 Video");

  Type(StringVendor, "Acme");
  ExpectLayout({{106, 138, 0}, {32, 12, 0}, 0x06, 150, 106}, "vendor typed");

  // Emptying the product clears slot 1 and closes the gap: the vendor moves from 138 down to 106
  // but stays in slot 2, and used drops by 32 to 118.
  Place(StringProduct, "");
  ExpectLayout({{0, 106, 0}, {0, 12, 0}, 0x02, 118, 138}, "product emptied");
  EXPECT_EQ(KindText(StringVendor), "Acme");

  // With slot 1 free, the changed vendor goes there and gives up slot 2, so the map turns from
  // 0x02 to 0x01.
  Place(StringVendor, "Acme2");
  ExpectLayout({{106, 0, 0}, {14, 0, 0}, 0x01, 120, 136}, "vendor changed");
  EXPECT_EQ(KindText(StringVendor), "Acme2");
}

TEST_F(StringAreaTest, SerialBehindOemData) {
  img_.oemDataLength = 10;
  RecomputeSizes(img_, sizes_);
  ExpectLayout({{0, 0, 0}, {0, 0, 0}, 0x00, 116, 140}, "no strings");
  // The OEM data lies ahead of the strings, so the first string starts at 106 + 10 = 116.
  Place(StringSerial, "123");
  ExpectLayout({{116, 0, 0}, {10, 0, 0}, 0x10, 126, 130}, "serial placed");
}

TEST_F(StringAreaTest, ChangedStringMovesBehindTheOthersAndKeepsItsSlot) {
  PutDescriptor(img_, 2, 106, "ab");              // vendor
  PutDescriptor(img_, 1, 114, "USB 6250 Video");  // product
  PutDescriptor(img_, 3, 146, "xy");              // serial
  img_.stringMap = 0x02 | 0x04 | 0x30;
  RecomputeSizes(img_, sizes_);
  ExpectLayout({{114, 106, 146}, {32, 8, 8}, 0x36, 154, 102}, "three strings");

  Place(StringVendor, "abc");
  // Taking out the 8 vendor bytes at 106 moves the product to 106 and the serial to 138. The new
  // vendor follows at 138 + 8 = 146, and since no other slot is free it stays in slot 2.
  ExpectLayout({{106, 146, 138}, {32, 10, 8}, 0x36, 156, 100}, "vendor changed");
  EXPECT_EQ(KindText(StringVendor), "abc");
  EXPECT_EQ(KindText(StringProduct), "USB 6250 Video");
  EXPECT_EQ(KindText(StringSerial), "xy");

  // The same text again still goes to the end.
  Place(StringProduct, "USB 6250 Video");
  ExpectLayout({{124, 114, 106}, {32, 10, 8}, 0x36, 156, 100}, "product re-placed");

  // A refresh leaves them in the order vendor, product, serial.
  Refresh();
  // Each placement takes one string out, closes the gap and appends it, so after all three the
  // vendor is at 106, the product at 106 + 10 = 116 and the serial at 116 + 32 = 148.
  ExpectLayout({{116, 106, 148}, {32, 10, 8}, 0x36, 156, 100}, "refreshed");
}

TEST_F(StringAreaTest, EmptyingTheOnlyStringLeavesItsBytesBehind) {
  img_.oemDataLength = 4;
  img_.stringMap = 0xC0;  // bits 6 and 7 belong to nobody
  RecomputeSizes(img_, sizes_);
  Place(StringProduct, "Cam");
  ExpectLayout({{110, 0, 0}, {10, 0, 0}, 0xC4, 120, 136}, "placed");
  Place(StringProduct, "");
  // Only the two product bits are cleared; bits 6 and 7 survive both the placing and the emptying.
  ExpectLayout({{0, 0, 0}, {0, 0, 0}, 0xC0, 110, 146}, "emptied");
  const ImageArray b = BytesOf(img_);
  EXPECT_EQ(b[110], 10);
  EXPECT_EQ(b[111], 0x03);
  EXPECT_EQ(b[112], 'C');
}

TEST_F(StringAreaTest, LowerFreeSlotIsTakenWhenAStringIsReplaced) {
  RecomputeSizes(img_, sizes_);
  Place(StringVendor, "v");
  Place(StringProduct, "p");
  Place(StringSerial, "s");
  ExpectLayout({{106, 112, 118}, {6, 6, 6}, 0x39, 124, 132}, "three placed");
  Place(StringVendor, "");
  Place(StringSerial, "ss");  // slot 1 is free now
  // Emptying the vendor moved the product to 106 and the serial to 112. The longer serial is
  // appended again at 112, takes slot 1 and leaves slot 3 empty.
  ExpectLayout({{112, 106, 0}, {8, 6, 0}, 0x18, 120, 136}, "serial moved to slot 1");
}

TEST_F(StringAreaTest, ReadSlotTextOfEmptyOrUnknownSlotsIsEmpty) {
  BuildTemplate(img_, TemplateVideo, 18, 0);
  uint16_t out[4] = {1, 2, 3, 4};
  // Slots 2 and 3 exist but are empty in this template; the other numbers name no slot. The buffer
  // must stay untouched for all of them.
  for (int slot : {-1, 0, 2, 3, 4, 255}) {
    EXPECT_EQ(ReadSlotText(img_, slot, out, 4), 0u) << slot;
  }
  EXPECT_EQ(out[0], 1);
  // The length byte does not bound the read, and cap does.
  img_.string1Length = 6;
  EXPECT_EQ(ReadSlotText(img_, 1, out, 4), 4u);
  EXPECT_EQ(Narrow({out[0], out[1], out[2], out[3]}), "USB ");
  EXPECT_EQ(Text(1), "USB 6250 Video");
}

TEST_F(StringAreaTest, TextIsStoredAsUtf16LittleEndian) {
  RecomputeSizes(img_, sizes_);
  // The middle two units are a surrogate pair, which has to pass through as two separate units,
  // giving a length of 2 * 4 + 4 = 12.
  const uint16_t text[] = {0x00E9, 0xD83D, 0xDE00, 0x4E2D};
  EXPECT_EQ(PlaceStringText(img_, sizes_, StringVendor, text, 4), 4u);
  const ImageArray b = BytesOf(img_);
  const uint8_t want[] = {12, 0x03, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x2D, 0x4E, 0, 0};
  for (size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(b[106 + i], want[i]) << i;
  uint16_t out[8];
  ASSERT_EQ(ReadSlotText(img_, 1, out, 8), 4u);
  EXPECT_EQ(std::vector<uint16_t>(out, out + 4), std::vector<uint16_t>(text, text + 4));
}

TEST(SizesTest, OemLengthArithmeticIsDefinedForEvery32BitValue) {
  struct Case {
    int32_t total, oemLength;
    int lengths;  // string1Length, the other slots stay 0
    int32_t used, available;
    uint8_t oemDataLength;
  };
  // used is 106 + oemLength + lengths and available is total - used, both wrapping at 32 bits,
  // while the image keeps the low byte of oemLength. INT32_MAX + 106 wraps to INT32_MIN + 105, and
  // 256 minus that wraps to INT32_MIN + 151.
  const Case cases[] = {
      {256, 0, 0, 106, 150, 0},
      {256, 10, 32, 148, 108, 10},
      {256, 150, 0, 256, 0, 150},
      {256, 0x100, 0, 362, -106, 0},  // shows as ffffff96
      {256, 0x1FE, 20, 636, -380, 0xFE},
      {256, -2, 0, 104, 152, 0xFE},
      {256, INT32_MAX, 0, INT32_MIN + 105, INT32_MIN + 151, 0xFF},
      {256, INT32_MIN, 0, INT32_MIN + 106, INT32_MIN + 150, 0},
      {256, INT32_MAX, 255, INT32_MIN + 360, 2147483544, 0xFF},
      {INT32_MIN, INT32_MAX, 0, INT32_MIN + 105, -105, 0xFF},
      {INT32_MAX, INT32_MIN, 0, INT32_MIN + 106, -107, 0},
      {0, 0, 0, 106, -106, 0},
  };
  for (const Case &c : cases) {
    ConfigImage img{};
    img.string1Length = static_cast<uint8_t>(c.lengths);
    ImageSizes sizes{};
    SetOemLengthValues(img, sizes, c.total, c.oemLength);
    EXPECT_EQ(sizes.total, c.total);
    EXPECT_EQ(sizes.oemLength, c.oemLength);
    EXPECT_EQ(sizes.used, c.used) << c.oemLength;
    EXPECT_EQ(sizes.available, c.available) << c.total << " " << c.oemLength;
    EXPECT_EQ(img.oemDataLength, c.oemDataLength) << c.oemLength;
  }
}

TEST(SizesTest, TypedOemLengthIsRaisedToEven) {
  EXPECT_EQ(EvenOemLength(0), 0);
  EXPECT_EQ(EvenOemLength(7), 8);
  EXPECT_EQ(EvenOemLength(8), 8);
  EXPECT_EQ(EvenOemLength(0xFF), 0x100);
  // Rounding up carries into the sign bit here, and from 0xFFFFFFFF it wraps round to 0.
  EXPECT_EQ(EvenOemLength(0x7FFFFFFF), INT32_MIN);
  EXPECT_EQ(EvenOemLength(0xFFFFFFFE), -2);
  EXPECT_EQ(EvenOemLength(0xFFFFFFFF), 0);
}

TEST(SizesTest, RecomputeFollowsTheImageAndRaisesAnOddLength) {
  ConfigImage img{};
  img.string1Offset = 106;
  img.string1Length = 32;
  img.string3Length = 8;  // counted although slot 3 is empty
  // The stale values must all be overwritten, not added to.
  ImageSizes sizes{1, 2, 3, 4};
  EXPECT_FALSE(RecomputeSizes(img, sizes));
  EXPECT_EQ(sizes.total, 256);
  EXPECT_EQ(sizes.oemLength, 0);
  EXPECT_EQ(sizes.used, 146);
  EXPECT_EQ(sizes.available, 110);

  img.oemDataLength = 7;
  EXPECT_TRUE(RecomputeSizes(img, sizes));
  EXPECT_EQ(img.oemDataLength, 8);
  EXPECT_EQ(sizes.oemLength, 8);
  EXPECT_EQ(sizes.used, 154);

  img.oemDataLength = 0xFF;  // raised to 0x100, of which the image keeps 0
  // The sizes go on with 0x100 although the image byte is 0: 106 + 40 + 256 = 402 used, which
  // leaves 256 - 402 = -146.
  EXPECT_TRUE(RecomputeSizes(img, sizes));
  EXPECT_EQ(img.oemDataLength, 0);
  EXPECT_EQ(sizes.oemLength, 0x100);
  EXPECT_EQ(sizes.used, 402);
  EXPECT_EQ(sizes.available, -146);
}

}  // namespace
