/*
 * Checks the images that BuildTemplate produces and the changes that ApplySectionPreset makes,
 * byte by byte. Expected templates are assembled by plain offset in ExpectedTemplate, so a field
 * placed wrongly in ConfigImage shows up as a difference. Presets are run on random bytes, and the
 * same edits are made by hand on a copy for comparison. The last test pins the bit that belongs to
 * each section number.
 */
#include "templates.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "image_test_util.h"

namespace {

// One input triple for BuildTemplate with the product id and product name it must lead to. Any
// nonzero variant counts the same: for kind 0 and chip 17, variant 1 gives 0x6151, as does 0x40
// with chip 20.
struct Identity {
  int kind, chip, variant;
  uint16_t productId;
  const char *product;
};

// Every row of the identity table, plus kinds and chips that fall to a default.
const Identity kIdentities[] = {
    {0, 17, 0, 0x6150, "USB 6150 Camera"},    {0, 17, 1, 0x6151, "USB 6151 Camera"},
    {0, 20, 0x40, 0x6151, "USB 6151 Camera"}, {0, 19, 0, 0x6150, "USB 6150 Camera"},
    {1, 17, 0, 0x6250, "USB 6250 Video"},     {1, 18, 0, 0x6250, "USB 6250 Video"},
    {1, 18, 0x40, 0x6251, "USB 6251 Video"},  {1, 19, 0, 0x6260, "USB 6260 Video"},
    {1, 19, 0x40, 0x6261, "USB 6261 Video"},  {1, 20, 0, 0x6270, "USB 6270 Video"},
    {1, 20, 1, 0x6271, "USB 6271 Video"},     {2, 18, 0, 0x6250, "USB 6250 Video"},
    {2, 19, 0x40, 0x6261, "USB 6261 Video"},  {2, 20, 0, 0x6270, "USB 6270 Video"},
    {2, 0, 0, 0x6250, "USB 6250 Video"},      {5, 20, 0, 0x6270, "USB 6270 Video"},
    {-1, 18, 0x40, 0x6251, "USB 6251 Video"},
};

// The template's bytes written out by offset, apart from the code under test.
ImageArray ExpectedTemplate(const Identity &id) {
  // Kinds other than 0 and 2 get the plain video bytes, which is how the rows with kind 5 and -1
  // are expected to come out.
  const bool camera = id.kind == 0;
  const bool combo = id.kind == 2;
  ImageArray a{};
  const uint8_t head[] = {0x3C, 0x7A, 0x67, 0x95, 0x3C, 0x7A};
  for (size_t i = 0; i < sizeof head; ++i) a[i] = head[i];
  // The product id is stored low byte first, so 0x6250 becomes 0x50, 0x62.
  a[6] = id.productId & 0xFF;
  a[7] = id.productId >> 8;
  a[10] = 0x11;
  a[11] = camera ? 0x00 : 0x03;
  a[18] = 0x04;
  a[19] = 0x57;
  a[20] = camera ? 0x80 : combo ? 0x8E : 0x0E;
  a[24] = camera ? 0x00 : 0x60;
  a[28] = camera ? 0x00 : 0x02;
  a[32] = camera ? 0x01 : combo ? 0x03 : 0x02;
  // Outside the camera kind exactly one of bytes 34 and 35 is 1, chosen by whether the variant is
  // zero.
  a[34] = !camera && id.variant != 0 ? 0x01 : 0x00;
  a[35] = !camera && id.variant == 0 ? 0x01 : 0x00;
  const uint8_t picture[] = {0x20, 0x40, 0x20, 0x80, 0x02, 0x20, 0x01, 0x01};
  for (size_t i = 0; i < sizeof picture; ++i) a[50 + i] = picture[i];
  if (camera || combo) {
    // These 30 bytes run right up to the first string at 106. For plain video they stay 0.
    for (int i = 76; i <= 105; ++i) a[i] = 0xFF;
  }
  const std::string text = id.product;
  a[12] = 106;
  a[13] = static_cast<uint8_t>(2 * text.size() + 4);
  a[106] = a[13];
  a[107] = 0x03;
  // Only the low byte of each character is written; the high bytes and the two closing zeros come
  // from the zeroed array.
  for (size_t i = 0; i < text.size(); ++i) a[108 + 2 * i] = static_cast<uint8_t>(text[i]);
  return a;
}

TEST(TemplatesTest, BuildsEveryByteOfEachKindAndIdentity) {
  for (const Identity &id : kIdentities) {
    ImageArray junk;
    junk.fill(0xA5);  // a template rebuilds the whole image
    ConfigImage img = ImageOf(junk);
    BuildTemplate(img, id.kind, id.chip, id.variant);
    EXPECT_EQ(BytesOf(img), ExpectedTemplate(id))
        << "kind " << id.kind << " chip " << id.chip << " variant " << id.variant;
  }
}

TEST(TemplatesTest, VideoProductStringDescriptorBytes) {
  ConfigImage img;
  BuildTemplate(img, TemplateVideo, 18, 0);
  const ImageArray b = BytesOf(img);
  EXPECT_EQ(b[106], 0x20);
  EXPECT_EQ(b[107], 0x03);
  EXPECT_EQ(b[108], 'U');
  EXPECT_EQ(b[109], 0x00);
  // The 32-byte descriptor covers 106 to 137, so its last two bytes are the zero unit that ends
  // the text.
  EXPECT_EQ(b[136], 0x00);
  EXPECT_EQ(b[137], 0x00);
  BuildTemplate(img, TemplateCamera, 17, 0);
  EXPECT_EQ(img.string1Length, 34);  // 15 characters
}

// Presets are checked against a patterned image so that any byte they touch
// beyond their own fields shows up.
TEST(TemplatesTest, SectionPresetsSetTheirFieldsAndNothingElse) {
  // prepare pins the bytes whose old value matters to the result, and expect then turns the same
  // array into what the preset should leave.
  struct Case {
    unsigned section;
    std::function<void(ImageArray &)> prepare;  // applied before the preset
    std::function<void(ImageArray &)> expect;   // applied to the prepared bytes
  };
  const Case cases[] = {
      {SectionSensor, [](ImageArray &a) { a[20] = 0x0E, a[55] = 0x3F, a[60] = 1; },
       [](ImageArray &a) { a[20] = 0x8E, a[55] = 0x20, a[60] = 0; }},
      {SectionVideoDecoder,
       [](ImageArray &a) { a[11] = 0xF0, a[20] = 0x41, a[56] = 0x10, a[57] = 2; },
       [](ImageArray &a) {
         // Bits are added, not assigned: 0xF0 becomes 0xF3, and 0x41 becomes 0x5F with bits 0 and
         // 6 kept.
         a[11] = 0xF3, a[20] = 0x5F, a[56] = 0x01, a[57] = 0x01, a[58] = 0, a[59] = 0;
       }},
      {SectionTvTuner, [](ImageArray &a) { a[10] = 0x80, a[20] = 0x01, a[23] = 0x80; },
       [](ImageArray &a) { a[10] = 0x11, a[20] = 0x41; }},
      {SectionAudioDecoder, [](ImageArray &) {}, [](ImageArray &) {}},
      {SectionOem, [](ImageArray &a) { a[24] = 0x00, a[25] = 0x62, a[28] = 0x09; },
       [](ImageArray &a) { a[24] = 0x60, a[28] = 0x02; }},
      {5, [](ImageArray &) {}, [](ImageArray &) {}},
      {7, [](ImageArray &) {}, [](ImageArray &) {}},
      {0xFFFFFFFFu, [](ImageArray &) {}, [](ImageArray &) {}},
  };
  // The fixed seed gives the same pattern on every run, so a failure can be repeated.
  std::mt19937 rng(1234);
  for (const Case &c : cases) {
    ImageArray a;
    for (uint8_t &byte : a) byte = static_cast<uint8_t>(rng());
    c.prepare(a);
    // The image is taken before expect edits the array, so both start from the same prepared
    // bytes.
    ConfigImage img = ImageOf(a);
    ApplySectionPreset(img, c.section);
    c.expect(a);
    EXPECT_EQ(BytesOf(img), a) << "section " << c.section;
  }
}

TEST(TemplatesTest, SectionBitsFollowBoardDevices) {
  EXPECT_EQ(SectionBit(SectionSensor), 0x01);
  EXPECT_EQ(SectionBit(SectionVideoDecoder), 0x02);
  EXPECT_EQ(SectionBit(SectionTvTuner), 0x04);
  EXPECT_EQ(SectionBit(SectionAudioDecoder), 0x08);
  EXPECT_EQ(SectionBit(SectionOem), 0x10);
  // A number past the last section has no bit, so the result is 0.
  EXPECT_EQ(SectionBit(5), 0);
}

}  // namespace
