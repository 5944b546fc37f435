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
#include "toml_reader.h"

namespace {

// Sends an image through the full path: decode, write as TOML, parse, encode. The caller compares
// the result with the original. When text is given it also receives the written TOML, so a test
// can look at the wording as well as the bytes.
ConfigImage RoundTrip(const ConfigImage &img, std::string *text = nullptr) {
  const std::string written = WriteToml(DecodeImage(img));
  if (text != nullptr) *text = written;
  TomlDoc doc;
  int line = 0;
  std::string error;
  // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void. After
  // a failure the run goes on and the caller's comparison is likely to fail too; the message here,
  // with its line and the whole text, is the one to read first.
  EXPECT_TRUE(ParseToml(written, &doc, &line, &error)) << line << ": " << error << "\n" << written;
  ConfigImage back;
  // The target starts as 0x5A throughout, so a byte that EncodeImage fails to set differs from the
  // source instead of matching it by luck, as a zeroed buffer might.
  std::memset(&back, 0x5A, sizeof back);
  EXPECT_TRUE(EncodeImage(doc, &back, &line, &error)) << line << ": " << error << "\n" << written;
  return back;
}

TEST(DecodedForm, RandomImagesComeBackByteForByte) {
  // The seed is fixed and mt19937's sequence is set by the standard, so a failing round number
  // names the same image on the next run.
  std::mt19937 rng(1234);
  for (int round = 0; round < 400; ++round) {
    ConfigImage img;
    uint8_t *bytes = ImageBytes(img);
    for (size_t i = 0; i < kImageSize; ++i) bytes[i] = static_cast<uint8_t>(rng());
    if (round % 2 == 0) {
      // Half of them look like real images, so that the strings and the
      // table names are exercised and not only the raw fallbacks.
      BuildTemplate(img, round % 3, 17 + round % 4, round & 0x40);
      // The remainder is taken first and then doubled, giving an even length from 0 to 14.
      img.oemDataLength = static_cast<uint8_t>(rng() % 8 * 2);
      // Eight random writes over the finished template, which may hit one offset twice or the
      // length set just above. They give images that are nearly valid, where named values and raw
      // ones have to live side by side.
      for (int i = 0; i < 8; ++i) bytes[rng() % kImageSize] = static_cast<uint8_t>(rng());
    }
    const ConfigImage back = RoundTrip(img);
    // ASSERT ends the test at the first bad round, so one fault is not reported up to 400 times.
    ASSERT_EQ(0, std::memcmp(&img, &back, sizeof img)) << "round " << round;
  }
}

TEST(DecodedForm, EveryTemplateComesBackAndNeedsNoRawStringArea) {
  for (int kind = 0; kind < 3; ++kind) {
    for (size_t c = 0; c < kChipCount; ++c) {
      // The same two variant values that round & 0x40 yields in the random test.
      for (int variant : {0, 0x40}) {
        ConfigImage img;
        BuildTemplate(img, kind, kChips[c].number, variant);
        ImageSizes sizes = {};
        ShowImageStrings(img, sizes);
        std::string text;
        const ConfigImage back = RoundTrip(img, &text);
        EXPECT_EQ(0, std::memcmp(&img, &back, sizeof img)) << text;
        // Byte equality alone would not show this: a raw dump of the strings would also come back
        // unchanged. The missing table proves that the decoder expressed the strings as texts.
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
  // Or-ed in, so the flags the template has set stay as they are.
  img.inputFlags |= kInputSonyMts;
  const std::string text = WriteToml(DecodeImage(img));
  // Each entry is looked for as a plain substring of the whole text, so neither its order nor the
  // table it stands under is checked here.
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
  // The copy takes the typed path while img keeps its empty serial number, which the text
  // replacement below depends on.
  ConfigImage typed = img;
  RecomputeSizes(typed, sizes);
  // C3 A9 is the UTF-8 form of U+00E9. The file below spells the same character as a TOML escape,
  // so both paths must arrive at the same stored bytes.
  PlaceAnsiString(typed, sizes, StringSerial, "SN-\xc3\xa9-1");

  std::string text = WriteToml(DecodeImage(img));
  const std::string from = "\"Serial Number\" = \"\"";
  // The doubled backslash leaves the six characters of the escape in the file for the TOML parser
  // to resolve. If the decoder stopped writing the empty serial in exactly this form, find would
  // give npos and replace would throw std::out_of_range.
  text.replace(text.find(from), from.size(), "\"Serial Number\" = \"SN-\\u00e9-1\"");
  TomlDoc doc;
  int line = 0;
  std::string error;
  ASSERT_TRUE(ParseToml(text, &doc, &line, &error)) << error;
  ConfigImage encoded;
  ASSERT_TRUE(EncodeImage(doc, &encoded, &line, &error)) << error;
  // The whole image is compared, so where the string lands and what surrounds it count as much as
  // its characters.
  EXPECT_EQ(0, std::memcmp(&typed, &encoded, sizeof typed));
}

// One refused file: its text, the line to be reported, counted from 1, and a piece of the expected
// message.
struct BadFile {
  const char *text;
  int line;
  const char *why;
};

TEST(DecodedForm, MalformedFilesNameTheLine) {
  // In the last row the literal is split after \xff because a hex escape takes every hex digit
  // that follows, and the b would otherwise become part of it.
  static const BadFile kBad[] = {
      {"Signature = 0x95677a3c\n\"Vendor ID\" = 0x10000\n", 2, "does not fit"},
      {"\n\n[\"Board Configurations\"]\nTuner = \"No Such Tuner\"\n", 4, "not in the table"},
      {"[\"Board Configurations\"]\nSensor = 1\n", 2, "true or false"},
      {"Colour = 0x1\n", 1, "unknown key"},
      {"[Nowhere]\n", 1, "unknown table"},
      {"\"Vendor ID\" = 0x1\n\"Vendor ID\" = 0x2\n", 2, "twice"},
      {"\"Product String\" = \"open\n", 1, "not closed"},
      {"\"Vendor ID\" = -1\n", 1, "signed"},
      {"\"Vendor ID\" = 0xzz\n", 1, "hexadecimal integer"},
      {"[\"RGB Gains and Dead Pixels - For Sensor Only\"]\nFlorescent = [1, 2]\n", 2, "array of 3"},
      {"[\"EPROM Size\"]\n\"OEM Rsvd\" = 0x2\n\"OEM Reserved Data\" = \"01 02 03\"\n", 3, "more bytes"},
      {"\"Serial Number\" = \"0123456789012345678901234567890123456789012345678901234567890123456789012345\"\n", 1,
       "does not fit"},
      // What TOML allows but the decoded form has no place for, with the key.
      {"Signature = 0x1\n\"Vendor ID\" = +1\n", 2, "\"Vendor ID\": signed"},
      {"# \u00e9\n\"Vendor \u00e9\" = -0\n", 2, "signed"},
      {"[\"Driver Defaults\"]\nHue = 1.5\n", 2, "\"Hue\": a number, true, false"},
      {"\"Product ID\" = 1979-05-27\n", 1, "a number, true, false"},
      {"[\"RGB Gains and Dead Pixels - For Sensor Only\"]\nFlorescent = [1, -2, 3]\n", 2, "signed"},
      {"[\"RGB Gains and Dead Pixels - For Sensor Only\"]\n\n\"Day Light\" = [1, \"2\", 3]\n", 3, "numbers only"},
      {"\"Driver Defaults\".Hue = 0x20\n", 1, "dotted keys"},
      {"[\"Driver Defaults\"]\nHue.x = 0x20\n", 2, "\"Hue\": dotted keys"},
      {"Signature = 0x1\n[\"Driver Defaults\".Hue]\n", 2, "dotted keys"},
      {"Signature = { a = 1 }\n", 1, "inline tables"},
      {"\n[[\"Driver Defaults\"]]\n", 2, "arrays of tables"},
      {"[\"Driver Defaults\"]\n[\"EPROM Size\"]\n[\"Driver Defaults\"]\n", 3, "given twice"},
      {"\"Product String\" = 'open\n", 1, "not closed"},
      {"\"Vendor ID\" = 0x1\n\"Product String\" = \"a\xff" "b\"\n", 2, "utf-8"},
  };
  for (const BadFile &bad : kBad) {
    TomlDoc doc;
    int line = 0;
    std::string error;
    ConfigImage img;
    // Either step may refuse the file. The && stops at the first that does, so line and error come
    // from that step, and EncodeImage never sees a document that failed to parse.
    const bool ok = ParseToml(bad.text, &doc, &line, &error) && EncodeImage(doc, &img, &line, &error);
    EXPECT_FALSE(ok) << bad.text;
    EXPECT_EQ(bad.line, line) << bad.text << error;
    EXPECT_NE(std::string::npos, error.find(bad.why)) << bad.text << " -> " << error;
  }
}

// Beyond what the decoder writes, the reader takes any TOML of the same shape:
// decimal, octal and binary integers (each recorded as written), underscores,
// literal and multi-line strings, CRLF line ends, a byte order mark.
TEST(DecodedForm, TomlOfTheSameShapeReadsAndKeepsHowIntegersWereWritten) {
  const std::string text =
      "\xEF\xBB\xBFSignature = 0x9567_7a3c\r\n"
      "\"Vendor ID\" = 4660 # decimal\r\n"
      "'Product ID' = 0o17\r\n"
      "\"Vendor String\" = '''V\"\\n'''\r\n"
      "[ \"RGB Gains and Dead Pixels - For Sensor Only\" ]\r\n"
      "Florescent = [0x1, 2,\r\n  0b11]\r\n";
  TomlDoc doc;
  // Starts at -1 so that the 0 expected below shows that a successful parse sets the line itself.
  int line = -1;
  std::string error;
  ASSERT_TRUE(ParseToml(text, &doc, &line, &error)) << line << ": " << error;
  EXPECT_EQ(0, line);
  // Keys ahead of the first header belong to tables[0]; tables with a header follow from index 1.
  ASSERT_EQ(2u, doc.tables.size());
  const std::vector<TomlEntry> &top = doc.tables[0].entries;
  ASSERT_EQ(4u, top.size());
  struct Expect {
    const char *key;
    uint64_t value;
    IntegerForm form;
    int line;
  };
  // The underscore drops out of the first value, and 017 is C++ octal for 15, the same number as
  // 0o17 in the file. The fourth key holds a string and is checked on its own.
  static const Expect kTop[] = {{"Signature", 0x95677a3c, IntegerForm::Hexadecimal, 1},
                                {"Vendor ID", 4660, IntegerForm::Decimal, 2},
                                {"Product ID", 017, IntegerForm::Octal, 3}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(kTop[i].key, top[i].key);
    EXPECT_EQ(TomlValue::Integer, top[i].value.kind) << kTop[i].key;
    EXPECT_EQ(kTop[i].value, top[i].value.integer) << kTop[i].key;
    EXPECT_EQ(kTop[i].form, top[i].value.form) << kTop[i].key;
    EXPECT_EQ(kTop[i].line, top[i].value.line) << kTop[i].key;
  }
  // A literal string resolves no escapes, so the backslash and the n remain two characters.
  EXPECT_EQ("V\"\\n", top[3].value.text);
  EXPECT_EQ(5, doc.tables[1].line);
  ASSERT_EQ(1u, doc.tables[1].entries.size());
  const TomlValue &gains = doc.tables[1].entries[0].value;
  EXPECT_EQ((std::vector<uint64_t>{1, 2, 3}), gains.array);
  // The forms run parallel to the values, one for each element, so a mixed array keeps the
  // spelling of each number.
  EXPECT_EQ((std::vector<IntegerForm>{IntegerForm::Hexadecimal, IntegerForm::Decimal, IntegerForm::Binary}),
            gains.arrayForms);
  // The reader keeps the decimal form; the encoder refuses it, since the
  // dialog's numbers are hexadecimal and 4660 would read as 0x1234.
  ConfigImage img;
  EXPECT_FALSE(EncodeImage(doc, &img, &line, &error));
  EXPECT_EQ(2, line);
  EXPECT_EQ("\"Vendor ID\": 4660 is written in decimal; numbers here are hexadecimal: write 0x4660, or 0x1234 for 4660",
            error);
  // A header right behind the byte order mark is a header all the same.
  ASSERT_TRUE(ParseToml("\xEF\xBB\xBF[\"Driver Defaults\"]\nHue = 0x1\n", &doc, &line, &error)) << error;
  // Two tables although the file opens with a header: the top-level table is there even without
  // keys. The document is reused from above, so this count also shows that parsing replaces the
  // old contents.
  ASSERT_EQ(2u, doc.tables.size());
  EXPECT_EQ("Driver Defaults", doc.tables[1].name);
}

// Keys and tables come in the order of the file, whatever order toml++ keeps
// them in: the first fault in the file is the one told.
TEST(DecodedForm, TheFirstFaultInTheFileIsTheOneTold) {
  TomlDoc doc;
  int line = 0;
  std::string error;
  ASSERT_TRUE(ParseToml("zz = 1\n[\"Driver Defaults\"]\nHue = 1\n[Board]\naa = 1\n", &doc, &line, &error));
  ASSERT_EQ(3u, doc.tables.size());
  EXPECT_EQ("Driver Defaults", doc.tables[1].name);
  EXPECT_EQ("Board", doc.tables[2].name);
  ConfigImage img;
  EXPECT_FALSE(EncodeImage(doc, &img, &line, &error));
  EXPECT_EQ(1, line) << error;
  // Alpha would come first by name; the file has Zeta first, and that is the one to be reported.
  ASSERT_TRUE(ParseToml("[Zeta]\n[Alpha]\n", &doc, &line, &error));
  EXPECT_FALSE(EncodeImage(doc, &img, &line, &error));
  EXPECT_EQ("unknown table [Zeta]", error);
}

TEST(DecodedForm, FieldAtNamesTheByteAndBits) {
  ConfigImage img;
  BuildTemplate(img, TemplateVideo, 18, 0);
  // The arguments are a byte offset and a mask of the bits in question within that byte.
  EXPECT_EQ("Product ID", FieldAt(img, 7, 0x01));
  EXPECT_EQ("Self Power Capable", FieldAt(img, 8, 0x04));
  EXPECT_EQ("Brightness", FieldAt(img, 53, 0xFF));
  // In the string area the answer depends on the image: with this template offset 120 falls inside
  // the product string, while offset 200 belongs to no string.
  EXPECT_EQ("Product String", FieldAt(img, 120, 0x01));
  EXPECT_EQ("unused string area", FieldAt(img, 200, 0x01));
}

}  // namespace
