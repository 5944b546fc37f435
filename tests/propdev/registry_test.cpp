// The driver's registry values: limits of the value, the terminator, and the
// wide copy.
#include <string>
#include <vector>

#include "registry_names.h"
#include "sim_fixture.h"

namespace {

const char kTwainKey[] =
    "[registry.\"System\\\\CurrentControlSet\\\\Services\\\\USB6200\\\\TwainDS\"]\n";

// Writes a string as a list of byte values, "AB" becoming "[65, 66]", which stores it without a
// terminator. Going through unsigned char keeps bytes above 127 from turning negative.
std::string Bytes(const std::string &value) {
  std::string list;
  for (unsigned char c : value) list += (list.empty() ? "" : ", ") + std::to_string(c);
  return "[" + list + "]";
}

struct NameCase {
  const char *name;
  std::string world;
  bool found;
  std::string text;  // when found
};
std::ostream &operator<<(std::ostream &os, const NameCase &c) {
  return os << c.name;
}

// The limit is 256 stored bytes, terminator included where there is one. 255 characters make 256
// bytes and pass, 256 characters make 257 and fail, yet 256 raw bytes pass. The explicit length 5
// keeps the bytes after the NUL in the string. The number 0x44434241 is stored little-endian as 41
// 42 43 44, which reads "ABCD".
const NameCase kNameCases[] = {
    {"no key", "", false, ""},
    {"no value", kTwainKey + std::string("Other = \"x\"\n"), false, ""},
    {"text", kTwainKey + std::string("DSName = \"USB 6250 Video\"\n"), true, "USB 6250 Video"},
    {"empty text", kTwainKey + std::string("DSName = \"\"\n"), true, ""},
    {"255 characters", kTwainKey + ("DSName = \"" + std::string(255, 'a') + "\"\n"), true,
     std::string(255, 'a')},
    {"256 characters and terminator", kTwainKey + ("DSName = \"" + std::string(256, 'a') + "\"\n"),
     false, ""},
    {"256 bytes without terminator",
     kTwainKey + ("DSName = " + Bytes(std::string(256, 'b')) + "\n"), true, std::string(256, 'b')},
    {"257 bytes without terminator",
     kTwainKey + ("DSName = " + Bytes(std::string(257, 'b')) + "\n"), false, ""},
    {"text ends at the first NUL",
     kTwainKey + ("DSName = " + Bytes(std::string("AB\0CD", 5)) + "\n"), true, "AB"},
    {"type is not looked at", kTwainKey + std::string("DSName = 0x44434241\n"), true, "ABCD"},
};

class NameTest : public SimTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, ReadsAndTerminates) {
  const NameCase &c = GetParam();
  LoadWorld(c.world);
  char ansi[260];
  WCHAR wide[260];
  // The filler shows whether a buffer was written: it must survive a failed read, and after a good
  // one the terminator has to come from the function.
  memset(ansi, 0x7F, sizeof ansi);
  for (WCHAR &w : wide) w = 0x7F;
  ASSERT_EQ(ReadCaptureSourceName(ansi, wide), c.found);
  if (!c.found) {
    EXPECT_EQ(ansi[0], 0x7F) << "untouched when not found";
    return;
  }
  EXPECT_EQ(std::string(ansi), c.text);
  // The scan is bounded by the buffer, so a missing terminator gives length 260 and fails the
  // check instead of reading on.
  size_t length = 0;
  while (length < 260 && wide[length] != 0) ++length;
  ASSERT_EQ(length, c.text.size());
  // Widening byte by byte is a valid comparison only because the texts in the cases are plain
  // ASCII.
  for (size_t i = 0; i < length; ++i) EXPECT_EQ(wide[i], static_cast<WCHAR>(c.text[i])) << i;
  // Either output may be left out.
  EXPECT_TRUE(ReadCaptureSourceName(NULL, wide));
  EXPECT_TRUE(ReadCaptureSourceName(ansi, NULL));
  EXPECT_TRUE(ReadCaptureSourceName(NULL, NULL));
}

INSTANTIATE_TEST_SUITE_P(Registry, NameTest, ::testing::ValuesIn(kNameCases), [](const auto &info) {
  std::string name;
  for (const char *c = info.param.name; *c; ++c)
    if (isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

TEST_F(SimTest, WideCopyIsConvertedFromTheCodePage) {
  LoadWorld(kTwainKey + std::string("DSName = \"Kamera \u00e4\u20ac\"\n"));
  char ansi[260];
  WCHAR wide[260];
  ASSERT_TRUE(ReadCaptureSourceName(ansi, wide));
  EXPECT_EQ(std::string(ansi), "Kamera \u00e4\u20ac");
  // Each multi-byte character becomes one wide unit: two bytes give 0xE4 and three give 0x20AC.
  // The closing 0 brings the terminator into the comparison.
  const WCHAR expected[] = {'K', 'a', 'm', 'e', 'r', 'a', ' ', 0xE4, 0x20AC, 0};
  for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i)
    EXPECT_EQ(wide[i], expected[i]) << i;
}

// The DSName under the audio key is a decoy: the capture name must be looked up under its own key,
// which this world lacks. Index 13 is the last letter of the name.
TEST_F(SimTest, AudioDeviceNameHasItsOwnKey) {
  LoadWorld(
      "[registry.\"System\\\\CurrentControlSet\\\\Services\\\\USB6200\\\\Audio\"]\n"
      "DeviceName = \"USB 6250 Audio\"\nDSName = \"wrong\"\n");
  char ansi[260];
  WCHAR wide[260];
  ASSERT_TRUE(ReadAudioDeviceName(ansi, wide));
  EXPECT_EQ(std::string(ansi), "USB 6250 Audio");
  EXPECT_EQ(wide[13], L'o');
  EXPECT_FALSE(ReadCaptureSourceName(ansi, wide));
}

}  // namespace
