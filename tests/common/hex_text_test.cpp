/*
 * Checks the hexadecimal parser through a table that gives each text both its value and whether it
 * counts as a number, then checks null text and single digits on their own.
 */
#include "hex_text.h"

#include <gtest/gtest.h>

namespace {

TEST(HexTextTest, ReadsTextAsHexadecimal) {
  struct Case {
    const char *text;
    // The value alone cannot tell the cases apart: empty text and "0x" both read as 0, but only
    // the first counts as a number.
    bool number;  // IsHexNumber
    uint32_t value;
  };
  const Case cases[] = {
      {"", true, 0},
      {"0", true, 0},
      {"7", true, 7},
      {"1f", true, 0x1F},
      {"1F", true, 0x1F},
      {"aBcDeF", true, 0xABCDEF},
      {"95677a3c", true, 0x95677A3C},
      {"ffffffff", true, 0xFFFFFFFF},
      {"00000000000a", true, 0xA},
      // Only the last eight digits count.
      {"123456789", true, 0x23456789},
      {"fffffffff0", true, 0xFFFFFFF0},
      // What users type around the digits.
      {" 1f", true, 0x1F},
      {"1f ", true, 0x1F},
      {"\t6a\t", true, 0x6A},
      {"0x1f", true, 0x1F},
      {"0X1F", true, 0x1F},
      {"  0x96  ", true, 0x96},
      {"   ", true, 0},
      // A prefix with no digits is no number.
      {"0x", false, 0},
      {" 0X ", false, 0},
      // Anything else is no number, and reads as 0, never a partial number.
      {"-5", false, 0},
      {"+5", false, 0},
      {"1 f", false, 0},
      {"1g", false, 0},
      {"g1", false, 0},
      {"12o4", false, 0},
      {"x1f", false, 0},
      {"0x0x1", false, 0},
      {"1fh", false, 0},
      {"0x-1", false, 0},
      {"1\n", false, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ParseHexText(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(IsHexNumber(c.text), c.number) << '"' << c.text << '"';
  }
}

TEST(HexTextTest, NullTextReadsAsZero) {
  // Null behaves like empty text in both functions.
  EXPECT_EQ(ParseHexText(nullptr), 0u);
  EXPECT_TRUE(IsHexNumber(nullptr));
}

TEST(HexTextTest, DigitValues) {
  const char digits[] = "0123456789abcdefABCDEF";
  for (int i = 0; digits[i] != '\0'; ++i) {
    // The capitals start at index 16, so 'A' is expected to give 16 - 6 = 10 and 'F' 21 - 6 = 15.
    EXPECT_EQ(HexDigitValue(digits[i]), i < 16 ? i : i - 6) << digits[i];
  }
  // Most of these characters sit just outside the digit ranges, such as '/' before '0' and ':'
  // after '9', where a wrong bound would show.
  for (char c : {'g', 'G', '/', ':', '@', '`', ' ', 'x', '\0'}) {
    EXPECT_EQ(HexDigitValue(c), -1) << static_cast<int>(c);
  }
}

}  // namespace
