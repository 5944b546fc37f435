// Reading case files: the sections and their rules, and image notation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_file.h"

namespace {

const char kMinimal[] = "=== world.toml\n=== script\n=== transcript\n";

struct ParseCase {
  std::string text;
  const char *error;  // nullptr: parses
};

// The second row opens each known section once, and its description line comes before the first
// header. "eeprom" begins two known names, yet must be refused as a whole name. The last three
// rows give wine-differs no line, a blank line and two lines.
const ParseCase kParseCases[] = {
    {kMinimal, nullptr},
    {std::string("What it shows.\n") + kMinimal +
         "=== trace\n=== trace-in-order\n"
         "=== trace-counts\n=== eeprom-before\n=== eeprom-after\n"
         "=== wine-differs\nWine's edit sends one EN_UPDATE more\n",
     nullptr},
    {std::string(kMinimal) + "=== counts\n2 sleep 2\n",
     "line 4: unknown section \"counts\" (known: world.toml, eeprom-before, script, transcript, "
     "eeprom-after, trace, trace-in-order, trace-counts, wine-differs)"},
    {std::string(kMinimal) + "=== eeprom\n", "line 4: unknown section \"eeprom\""},
    {std::string(kMinimal) + "=== script\n", "line 4: section \"script\" appears twice"},
    {"=== world.toml\n=== script\n", "no section \"=== transcript\""},
    {"=== script\n=== transcript\n", "no section \"=== world.toml\""},
    {std::string(kMinimal) + "=== wine-differs\n", "must be one line"},
    {std::string(kMinimal) + "=== wine-differs\n  \n", "must be one line"},
    {std::string(kMinimal) + "=== wine-differs\none\ntwo\n", "must be one line"},
};

TEST(CaseFile, SectionsAndTheirRules) {
  for (const ParseCase &c : kParseCases) {
    // New for each row, because ParseCaseFile adds to what the object already holds.
    CaseFile file;
    std::string error;
    const bool ok = ParseCaseFile(c.text, &file, &error);
    if (c.error == nullptr) {
      EXPECT_TRUE(ok) << c.text << error;
    } else {
      EXPECT_FALSE(ok) << c.text;
      // A search rather than a comparison, so a row may give just the telling part of the message.
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(CaseFile, KeepsEachSectionsTextAndTheDescription) {
  CaseFile file;
  std::string error;
  // The blank line inside script must survive as part of its text, and the word trace in the body
  // of world.toml must not make a trace section.
  ASSERT_TRUE(
      ParseCaseFile("Two lines\nof description.\n=== world.toml\ntrace = \"t\"\n"
                    "=== script\nclick IDOK\n\n=== transcript\nend 102 1\n",
                    &file, &error));
  EXPECT_EQ(file.description, "Two lines\nof description.\n");
  EXPECT_EQ(file.Section("world.toml"), "trace = \"t\"\n");
  EXPECT_EQ(file.Section("script"), "click IDOK\n\n");
  EXPECT_EQ(file.Section("transcript"), "end 102 1\n");
  EXPECT_FALSE(file.Has("trace"));
  // Reads as empty although absent, which is why Has is checked separately.
  EXPECT_EQ(file.Section("trace"), "");
}

struct ImageCase {
  const char *text;
  std::vector<uint8_t> bytes;
  const char *error;  // nullptr: reads
};

// In the first row the 99 belongs to the comment and reading resumes with 00 on the next line; hex
// digits may be in either case. In the second, @3 holds because ff*3 has just added three bytes.
// "<two>" needs a two.img in FAKE_DIR that yields 01 02.
const ImageCase kImageCases[] = {
    {"3c 7A # a comment 99\n00", {0x3c, 0x7a, 0x00}, nullptr},
    {"ff*3 @3 01", {0xff, 0xff, 0xff, 0x01}, nullptr},
    {"u\"Ab\"", {'A', 0, 'b', 0}, nullptr},
    {"<two> 03", {0x01, 0x02, 0x03}, nullptr},
    {"", {}, nullptr},
    {"3", {}, "bad token \"3\""},
    {"3cc", {}, "bad token \"3cc\""},
    {"zz", {}, "bad token \"zz\""},
    {"ff*", {}, "bad token \"ff*\""},
    {"ff*x", {}, "bad token \"ff*x\""},
    {"00 @2", {}, "offset mark @2 reached at byte 1"},
    {"@x", {}, "bad offset mark \"@x\""},
    {"u\"open", {}, "unterminated u\"...\""},
    {"<missing>", {}, "missing.img: cannot be read"},
};

TEST(ImageNotation, ReadsBytesAndRefusesBadTokens) {
  const std::string dir = FAKE_DIR;
  for (const ImageCase &c : kImageCases) {
    // Starts empty for each row, since ParseImageNotation appends and offset marks count from what
    // is already there.
    std::vector<uint8_t> bytes;
    std::string error;
    const bool ok = ParseImageNotation(c.text, dir, &bytes, &error);
    if (c.error == nullptr) {
      EXPECT_TRUE(ok) << c.text << ": " << error;
      EXPECT_EQ(bytes, c.bytes) << c.text;
    } else {
      // The bytes are not compared on failure, because those read before the bad token stay: "00
      // @2" leaves one byte behind.
      EXPECT_FALSE(ok) << c.text;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
}

}  // namespace
