// The decoded form: any 256 bytes come back unchanged, templates decode to
// texts alone, strings in a file are placed as the dialog places typed text,
// and a malformed file is refused with its line.
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "ansi_strings.h"
#include "chips.h"
#include "decoded_form.h"
#include "templates.h"
#include "toml_subset.h"

namespace {

ConfigImage RoundTrip(const ConfigImage &img, std::string *text = nullptr) {
  const std::string written = WriteToml(DecodeImage(img));
  if (text != nullptr) *text = written;
  TomlDoc doc;
  int line = 0;
  std::string error;
  EXPECT_TRUE(ParseToml(written, &doc, &line, &error)) << line << ": " << error << "\n" << written;
  ConfigImage back;
  std::memset(&back, 0x5A, sizeof back);
  EXPECT_TRUE(EncodeImage(doc, &back, &line, &error)) << line << ": " << error << "\n" << written;
  return back;
}

TEST(DecodedForm, RandomImagesComeBackByteForByte) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 400; ++round) {
    ConfigImage img;
    uint8_t *bytes = ImageBytes(img);
    for (size_t i = 0; i < kImageSize; ++i) bytes[i] = static_cast<uint8_t>(rng());
    if (round % 2 == 0) {
      // Half of them look like real images, so that the strings and the
      // table names are exercised and not only the raw fallbacks.
      BuildTemplate(img, round % 3, 17 + round % 4, round & 0x40);
      img.oemDataLength = static_cast<uint8_t>(rng() % 8 * 2);
      for (int i = 0; i < 8; ++i) bytes[rng() % kImageSize] = static_cast<uint8_t>(rng());
    }
    const ConfigImage back = RoundTrip(img);
    ASSERT_EQ(0, std::memcmp(&img, &back, sizeof img)) << "round " << round;
  }
}

TEST(DecodedForm, EveryTemplateComesBackAndNeedsNoRawStringArea) {
  for (int kind = 0; kind < 3; ++kind) {
    for (size_t c = 0; c < kChipCount; ++c) {
      for (int variant : {0, 0x40}) {
        ConfigImage img;
        BuildTemplate(img, kind, kChips[c].number, variant);
        ImageSizes sizes = {};
        ShowImageStrings(img, sizes);
        std::string text;
        const ConfigImage back = RoundTrip(img, &text);
        EXPECT_EQ(0, std::memcmp(&img, &back, sizeof img)) << text;
        EXPECT_EQ(std::string::npos, text.find("[\"String Area\"]")) << text;
        EXPECT_NE(std::string::npos, text.find("\"Product String\" = \"USB 6")) << text;
      }
    }
  }
}

TEST(DecodedForm, FieldsAreNamedAsTheDialogLabelsThem) {
  ConfigImage img;
  BuildTemplate(img, TemplateCombo, 19, 0);
  img.tunerType = 0x39;
  img.inputFlags |= kInputSonyMts;
  const std::string text = WriteToml(DecodeImage(img));
  for (const char *expected :
       {"\"Product String\" = \"USB 6260 Video\"", "Tuner = \"FORWARD 801FR\"", "\"Audio Standard\" = \"Sony MTS\"",
        "\"Ext Audio\" = \"AC97\"", "[\"Driver Defaults\"]", "Brightness = 0x80",
        "\"Sensor 640x480 Enabled (USB 1.x)\" = true"}) {
    EXPECT_NE(std::string::npos, text.find(expected)) << expected << "\n" << text;
  }
  img.tunerType = 0x20;  // in no table: the code
  EXPECT_NE(std::string::npos, WriteToml(DecodeImage(img)).find("Tuner = 0x20"));
}

TEST(DecodedForm, StringsInAFileArePlacedAsTheDialogPlacesTypedText) {
  ConfigImage img;
  BuildTemplate(img, TemplateVideo, 18, 0);
  ImageSizes sizes = {};
  ShowImageStrings(img, sizes);
  ConfigImage typed = img;
  RecomputeSizes(typed, sizes);
  PlaceAnsiString(typed, sizes, StringSerial, "SN-\xc3\xa9-1");

  std::string text = WriteToml(DecodeImage(img));
  const std::string from = "\"Serial Number\" = \"\"";
  text.replace(text.find(from), from.size(), "\"Serial Number\" = \"SN-\\u00e9-1\"");
  TomlDoc doc;
  int line = 0;
  std::string error;
  ASSERT_TRUE(ParseToml(text, &doc, &line, &error)) << error;
  ConfigImage encoded;
  ASSERT_TRUE(EncodeImage(doc, &encoded, &line, &error)) << error;
  EXPECT_EQ(0, std::memcmp(&typed, &encoded, sizeof typed));
}

struct BadFile {
  const char *text;
  int line;
  const char *why;
};

TEST(DecodedForm, MalformedFilesNameTheLine) {
  static const BadFile kBad[] = {
      {"Signature = 0x95677a3c\n\"Vendor ID\" = 0x10000\n", 2, "does not fit"},
      {"\n\n[\"Board Configurations\"]\nTuner = \"No Such Tuner\"\n", 4, "not in the table"},
      {"[\"Board Configurations\"]\nSensor = 1\n", 2, "true or false"},
      {"Colour = 0x1\n", 1, "unknown key"},
      {"[Nowhere]\n", 1, "unknown table"},
      {"\"Vendor ID\" = 0x1\n\"Vendor ID\" = 0x2\n", 2, "twice"},
      {"\"Product String\" = \"open\n", 1, "not closed"},
      {"\"Vendor ID\" = -1\n", 1, "signed"},
      {"\"Vendor ID\" = 0xzz\n", 1, "value was expected"},
      {"[\"RGB Gains and Dead Pixels - For Sensor Only\"]\nFlorescent = [1, 2]\n", 2, "array of 3"},
      {"[\"EPROM Size\"]\n\"OEM Rsvd\" = 0x2\n\"OEM Reserved Data\" = \"01 02 03\"\n", 3, "more bytes"},
      {"\"Serial Number\" = \"0123456789012345678901234567890123456789012345678901234567890123456789012345\"\n", 1,
       "does not fit"},
  };
  for (const BadFile &bad : kBad) {
    TomlDoc doc;
    int line = 0;
    std::string error;
    ConfigImage img;
    const bool ok = ParseToml(bad.text, &doc, &line, &error) && EncodeImage(doc, &img, &line, &error);
    EXPECT_FALSE(ok) << bad.text;
    EXPECT_EQ(bad.line, line) << bad.text << error;
    EXPECT_NE(std::string::npos, error.find(bad.why)) << bad.text << " -> " << error;
  }
}

TEST(DecodedForm, FieldAtNamesTheByteAndBits) {
  ConfigImage img;
  BuildTemplate(img, TemplateVideo, 18, 0);
  EXPECT_EQ("Product ID", FieldAt(img, 7, 0x01));
  EXPECT_EQ("Self Power Capable", FieldAt(img, 8, 0x04));
  EXPECT_EQ("Brightness", FieldAt(img, 53, 0xFF));
  EXPECT_EQ("Product String", FieldAt(img, 120, 0x01));
  EXPECT_EQ("unused string area", FieldAt(img, 200, 0x01));
}

}  // namespace
