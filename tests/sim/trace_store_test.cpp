// The trace's exact lines and the EEPROM file's loading and atomic saving.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "board.h"
#include "eeprom_store.h"
#include "sim_temp_dir.h"
#include "trace.h"

namespace qvsim {
namespace {

// Pins down the text of trace lines and the way an EEPROM image is loaded and saved, first through
// the free functions and then through Board calls that cause the same lines and saves. Board tests
// set an address descriptor first, because the data call after it takes its device, offset and
// length from there. File checks look at the disk while the writer is still alive, so output has
// to be there when the call returns.
TEST(Trace, FormatsEveryKindOfLine) {
  const uint8_t word[4] = {0x04, 0x80, 0xA0, 0x01};
  struct Case {
    bool set;
    uint32_t id;
    size_t count;
    int32_t result;
    const char *line;
  };
  // A set shows its bytes before the arrow, a get after the result. The count decides how many are
  // shown: 2 gives 0480, and 0 leaves out the bytes and their space. Ids are padded to four digits
  // but not cut, so 0x7 becomes 0x0007 and 0x12345 keeps five.
  static const Case kCases[] = {
      {true, 0x1007, 4, 0, "set 0x1007 0480a001 -> 0x00000000"},
      {false, 0x1008, 4, 0, "get 0x1008 -> 0x00000000 0480a001"},
      {false, 0x1008, 0, (int32_t)0x80070001, "get 0x1008 -> 0x80070001"},
      {true, 0x1008, 0, 0, "set 0x1008 -> 0x00000000"},
      {true, 0x12345, 2, 1, "set 0x12345 0480 -> 0x00000001"},
      {false, 0x7, 1, 0, "get 0x0007 -> 0x00000000 04"},
  };
  for (const Case &c : kCases)
    EXPECT_EQ(FormatCallLine(c.set, c.id, word, c.count, c.result), c.line);
}

TEST(Trace, BoardWritesOneLinePerCall) {
  SimTempDir dir;
  auto trace = std::make_shared<Trace>();
  std::string why;
  ASSERT_TRUE(trace->Open(dir.File("trace.log"), &why)) << why;
  DeviceDesc desc;
  desc.eeprom.present = true;
  desc.eeprom.content.assign(256, 0xFF);
  desc.eeprom.content[0x80] = 0x3C;
  // Eleven calls are answered normally; the twelfth, a descriptor that worked as the first call,
  // gets 0x80070001.
  desc.unplugAfter = 11;
  Board board(desc, trace);

  // From the low byte up, sub8 holds the count 4, the offset 0x80 and the device address 0xA0. The
  // trace shows memory order, so 0x01A08004 reads 0480a001.
  uint32_t sub8 = 0x01A08004, empty = 0x00A00000, device = 0xA0, word = 0x04030201;
  uint8_t data[4] = {0, 0, 0, 0};
  board.Call(true, PROP_I2C_ADDRESS, &sub8);
  // Reads four bytes from 0x80: the 0x3C planted there and three blank 0xFF bytes.
  board.Call(false, PROP_I2C_DATA, data);
  board.Call(false, PROP_CHIP_ID, data);
  board.Call(true, PROP_I2C_DEVICE, &device);
  board.Call(false, PROP_I2C_DEVICE_READY, data);
  // An unknown property is refused with 0x80070057 and its line has no bytes, even for a set.
  // Setting the chip id is refused too, but its line does show the four bytes.
  board.Call(false, 0x1234, data);
  board.Call(true, 0x1234, &word);
  board.Call(true, PROP_CHIP_ID, &word);
  board.Call(false, PROP_REG_INDEX, data);
  board.Call(true, PROP_I2C_ADDRESS, &empty);  // plain, no bytes
  board.Call(true, PROP_I2C_DATA, nullptr);
  board.Call(true, PROP_I2C_ADDRESS, &sub8);  // the 12th call: unplugged

  const std::vector<std::string> expected = {
      "set 0x1007 0480a001 -> 0x00000000", "get 0x1008 -> 0x00000000 3cffffff",
      "get 0x101c -> 0x00000000 12000000", "set 0x100b a0000000 -> 0x00000000",
      "get 0x1014 -> 0x00000000 01000000", "get 0x1234 -> 0x80070057",
      "set 0x1234 -> 0x80070057",          "set 0x101c 01020304 -> 0x80004001",
      "get 0x1005 -> 0x80004001",          "set 0x1007 0000a000 -> 0x00000000",
      "set 0x1008 -> 0x00000000",          "set 0x1007 0480a001 -> 0x80070001",
  };
  EXPECT_EQ(dir.Lines("trace.log"), expected);
}

TEST(Trace, AppendsToAnExistingFile) {
  SimTempDir dir;
  dir.Write("trace.log", "earlier\n");
  Trace trace;
  std::string why;
  ASSERT_TRUE(trace.Open(dir.File("trace.log"), &why));
  // The caller passes no newline; Write adds it. The file is read back with the trace still open,
  // so a line left in a buffer would fail the test.
  trace.Write("sleep 2");
  EXPECT_EQ(dir.Read("trace.log"), "earlier\nsleep 2\n");
  EXPECT_FALSE(trace.Open(dir.File("no/such/folder/trace.log"), &why));
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
}

TEST(EepromStore, LoadsBlankMissingAndRefusesWrongLengths) {
  SimTempDir dir;
  std::vector<uint8_t> content;
  std::string why;
  // A missing file is not an error: it loads as a blank part, every byte 0xFF.
  ASSERT_TRUE(LoadEepromFile(dir.File("missing.bin"), 128, &content, &why));
  EXPECT_EQ(content, std::vector<uint8_t>(128, 0xFF));

  struct Case {
    size_t fileSize;
    unsigned size;
    bool ok;
  };
  // The length must match exactly, in both directions. An existing file of 0 bytes is refused,
  // unlike a missing one.
  static const Case kCases[] = {{128, 128, true},  {256, 256, true}, {256, 128, false},
                                {129, 128, false}, {0, 256, false},  {100, 256, false}};
  for (const Case &c : kCases) {
    std::vector<uint8_t> bytes(c.fileSize);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (uint8_t)i;
    dir.WriteBytes("part.bin", bytes);
    EXPECT_EQ(LoadEepromFile(dir.File("part.bin"), c.size, &content, &why), c.ok) << c.fileSize;
    if (c.ok) {
      EXPECT_EQ(content, bytes);
    } else {
      EXPECT_EQ(why, dir.File("part.bin") + " holds " + std::to_string(c.fileSize) +
                         " bytes, must hold " + std::to_string(c.size));
    }
  }
  // A folder in the file's place must be reported, not taken for a missing file and loaded as
  // blank.
  mkdir(dir.File("folder").c_str(), 0777);
  EXPECT_FALSE(LoadEepromFile(dir.File("folder"), 128, &content, &why));
  EXPECT_EQ(why, "cannot read " + dir.File("folder") + ": Is a directory");
}

std::vector<std::string> Names(const std::string &folder) {
  std::vector<std::string> names;
  if (DIR *d = opendir(folder.c_str())) {
    while (dirent *e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Returns 0 for a missing file. A save that replaces the file gives it a new inode, so an
// unchanged number shows that no save took place.
ino_t Inode(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The save never rewrites the file in place: a reader holding the old file
// keeps seeing all of the old content, and no temporary file stays behind.
TEST(EepromStore, SaveReplacesTheFileAsAWhole) {
  SimTempDir dir;
  std::string path = dir.File("state/qv/eeprom.bin");
  std::vector<uint8_t> first(256, 0x11), second(256, 0x22);
  std::string why;
  ASSERT_TRUE(SaveEepromFile(path, first, &why)) << why;  // creates the folders
  FILE *old = fopen(path.c_str(), "rb");
  ASSERT_NE(old, nullptr);
  ASSERT_TRUE(SaveEepromFile(path, second, &why)) << why;
  std::vector<uint8_t> seen(256);
  // Nothing was read through the old handle before the second save, so an in-place rewrite would
  // show 0x22 here.
  ASSERT_EQ(fread(seen.data(), 1, seen.size(), old), seen.size());
  fclose(old);
  EXPECT_EQ(seen, first);
  EXPECT_EQ(dir.ReadBytes("state/qv/eeprom.bin"), second);

  EXPECT_EQ(Names(dir.File("state/qv")), std::vector<std::string>{"eeprom.bin"});
}

TEST(EepromStore, BoardSavesOnlyWritesThatChangeThePart) {
  SimTempDir dir;
  DeviceDesc desc;
  desc.eeprom.present = true;
  desc.eeprom.file = dir.File("eeprom.bin");
  desc.eeprom.content.assign(256, 0xFF);
  Board board(desc, nullptr);
  uint32_t sub8 = 0x01A00002;  // two bytes at 0x00
  uint8_t same[2] = {0xFF, 0xFF}, fresh[2] = {0x3C, 0x7A};

  ASSERT_EQ(board.Call(true, PROP_I2C_ADDRESS, &sub8), 0);
  ASSERT_EQ(board.Call(true, PROP_I2C_DATA, same), 0);
  EXPECT_EQ(Inode(desc.eeprom.file), 0u) << "an unchanged part is not saved";

  ASSERT_EQ(board.Call(true, PROP_I2C_DATA, fresh), 0);
  EXPECT_EQ(dir.ReadBytes("eeprom.bin"), board.Eeprom());
  ino_t saved = Inode(desc.eeprom.file);
  ASSERT_EQ(board.Call(true, PROP_I2C_DATA, fresh), 0);
  EXPECT_EQ(Inode(desc.eeprom.file), saved) << "rewriting the same bytes saves nothing";
}

TEST(EepromStore, FailedSaveReportsAWriteFault) {
  SimTempDir dir;
  DeviceDesc desc;
  desc.eeprom.present = true;
  desc.eeprom.file = dir.File("blocked/eeprom.bin");
  desc.eeprom.content.assign(128, 0xFF);
  // A plain file where a folder is needed makes the save fail for root as well, which a permission
  // bit would not.
  dir.Write("blocked", "a file where the folder should be");
  Board board(desc, nullptr);
  uint32_t sub8 = 0x01A00001;
  uint8_t byte = 0x42;
  ASSERT_EQ(board.Call(true, PROP_I2C_ADDRESS, &sub8), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(board.Call(true, PROP_I2C_DATA, &byte), kResultWriteFault);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot create folder " + dir.File("blocked")), std::string::npos) << err;
}

}  // namespace
}  // namespace qvsim
