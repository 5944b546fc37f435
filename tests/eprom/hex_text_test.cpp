#include "hex_text.h"

#include <gtest/gtest.h>

namespace {

TEST(HexTextTest, ReadsTextAsHexadecimal) {
  struct Case {
    const char *text;
    uint32_t value;
  };
  const Case cases[] = {
      {"", 0},
      {"0", 0},
      {"7", 7},
      {"1f", 0x1F},
      {"1F", 0x1F},
      {"aBcDeF", 0xABCDEF},
      {"95677a3c", 0x95677A3C},
      {"ffffffff", 0xFFFFFFFF},
      {"00000000000a", 0xA},
      // Only the last eight digits count.
      {"123456789", 0x23456789},
      {"fffffffff0", 0xFFFFFFF0},
      // What users type around the digits.
      {" 1f", 0x1F},
      {"1f ", 0x1F},
      {"\t6a\t", 0x6A},
      {"0x1f", 0x1F},
      {"0X1F", 0x1F},
      {"  0x96  ", 0x96},
      {"0x", 0},
      {"   ", 0},
      // Anything else makes the whole text read as 0, never a partial number.
      {"-5", 0},
      {"+5", 0},
      {"1 f", 0},
      {"1g", 0},
      {"g1", 0},
      {"x1f", 0},
      {"0x0x1", 0},
      {"1fh", 0},
      {"0x-1", 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ParseHexText(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(HexTextTest, NullTextReadsAsZero) {
  EXPECT_EQ(ParseHexText(nullptr), 0u);
}

}  // namespace
