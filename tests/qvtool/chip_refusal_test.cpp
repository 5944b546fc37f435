// eeprom write checks the board's chip as qvBurn does before anything is
// written: a chip qvBurn does not know is never written, and an image made
// for one chip goes to another only when the operator says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tool_run.h"

namespace fs = std::filesystem;

TEST(ChipRefusal, TheChipDecidesBeforeAnyWord) {
  const struct {
    const char *name;
    const char *chip;      // the board's, as world text
    const char *image;     // the template's chip
    bool otherChip;        // --other-chip
    int status;
    const char *error;     // "" when written
  } kCases[] = {
      {"qv6250_on_qv6250", "chip_id = 0x12\n", "12", false, 0, ""},
      {"unknown_chip", "chip_id = 0x15\n", "12", false, 1,
       "QV6150/QV6250/QV6260/QV6270 not detected: chip 15 is none of 11, 12, 13, 14"},
      {"unknown_chip_even_when_asked", "chip_id = 0x15\n", "12", true, 1,
       "QV6150/QV6250/QV6260/QV6270 not detected: chip 15 is none of 11, 12, 13, 14"},
      {"chip_unreadable",
       "chip_id = 0x12\n[[device.fault]]\ncall = \"get\"\nproperty = 0x101C\ntimes = 100\nresult = 0x80004005\n", "12",
       false, 1, "QV6150/QV6250/QV6260/QV6270 not detected: the chip number cannot be read"},
      {"qv6250_image_on_qv6260", "chip_id = 0x13\n", "12", false, 1,
       "the image (product ID 6250) is not made for the board's chip, the QV6260: run with --other-chip to write it "
       "anyway"},
      {"qv6250_image_on_qv6260_asked", "chip_id = 0x13\n", "12", true, 0, ""},
      {"qv6260_image_on_qv6260", "chip_id = 0x13\n", "13", false, 0, ""},
      // A video board's template on the QV6150 carries the QV6250's identity.
      {"qv6150_video_image_on_qv6250", "chip_id = 0x12\n", "11", false, 0, ""},
      {"qv6270_image_on_qv6150", "chip_id = 0x11\n", "14", false, 1,
       "the image (product ID 6270) is not made for the board's chip, the QV6150: run with --other-chip to write it "
       "anyway"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path work = Work() / c.name;
    fs::create_directories(work);
    ASSERT_EQ(0, Template(work, "t.bin", c.image).status);
    std::string text = "trace = \"trace.log\"\n[[device]]\nname = \"USB 6250 Video\"\n" + std::string(c.chip) +
                       "[device.eeprom]\nsize = 256\nfile = \"eeprom.bin\"\n";
    // World text puts the board's own tables after its keys.
    const size_t fault = text.find("[[device.fault]]");
    if (fault != std::string::npos) {
      const size_t eeprom = text.find("[device.eeprom]");
      const std::string faultText = text.substr(fault, eeprom - fault);
      text.erase(fault, eeprom - fault);
      text += faultText;
    }
    WriteText(work / "world.toml", text);
    std::vector<std::string> args = {"--json", "eeprom", "write", "t.bin", "--no-backup"};
    if (c.otherChip) args.push_back("--other-chip");
    const Outcome run = Tool(work, work / "world.toml", args);
    EXPECT_EQ(c.status, run.status) << run.out << run.err;
    const std::string trace = ReadText(work / "trace.log");
    if (*c.error != '\0') {
      EXPECT_NE(std::string::npos, run.out.find("\"error\":\"" + std::string(c.error) + "\"")) << run.out;
      EXPECT_EQ(0, Count(trace, "set 0x1008 ")) << "a word was written";
    } else {
      EXPECT_NE(std::string::npos, run.out.find("\"ok\":true")) << run.out;
      EXPECT_EQ(64, Count(trace, "set 0x1008 "));
    }
  }
}
