// Every -o the command grammar has: the file named ends up holding exactly
// what the command gives on standard output, whether it was there before or
// not, and no side file is left behind, not even when the file cannot be put
// in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

struct OutputRow {
  const char *name;
  int boards;                          // in the world it runs on
  std::vector<std::string> args;       // with -o
  std::vector<std::string> reference;  // the same on standard output
  std::vector<std::string> files;      // what -o makes
};

TEST(OutputFiles, EachDashOLeavesItsFileAndNothingElse) {
  const fs::path work = Work();
  WriteSmallTemplate(work);
  ASSERT_EQ(0, Tool(work, World(work, 0, 256, "", "none.toml"),
                    {"image", "encode", "t.toml", "-o", "t.bin"})
                   .status);
  const std::string image = ReadText(work / "t.bin");
  ASSERT_EQ(256u, image.size());
  WriteText(work / "eeprom0.bin", image);
  std::string other = image;
  other[9] = '\x5a';
  WriteText(work / "eeprom1.bin", other);
  const fs::path worlds[] = {work / "none.toml", World(work, 1, 256, "", "one.toml"),
                             World(work, 2)};

  const OutputRow rows[] = {
      {"eeprom read", 1, {"eeprom", "read", "-o", "r.bin"}, {}, {"r.bin"}},
      {"eeprom read --all",
       2,
       {"eeprom", "read", "--all", "-o", "b.bin"},
       {},
       {"b-1.bin", "b-2.bin"}},
      {"eeprom template",
       0,
       {"eeprom", "template", "--chip", "12", "-o", "p.toml"},
       {"eeprom", "template", "--chip", "12"},
       {"p.toml"}},
      {"image decode",
       0,
       {"image", "decode", "t.bin", "-o", "d.toml"},
       {"image", "decode", "t.bin"},
       {"d.toml"}},
      {"image encode",
       0,
       {"image", "encode", "small.toml", "-o", "e.bin"},
       {"image", "encode", "small.toml"},
       {"e.bin"}},
  };
  for (const OutputRow &row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path &world = worlds[row.boards];
    std::vector<OutputFile> files;
    for (const std::string &name : row.files) {
      // A board's read is its part; anything else is what standard output gets.
      std::string text;
      if (row.reference.empty()) {
        text = name == "b-2.bin" ? other : image;
      } else {
        const Outcome reference = Tool(work, world, row.reference);
        ASSERT_EQ(0, reference.status) << reference.err;
        text = reference.out;
      }
      ASSERT_FALSE(text.empty());
      files.push_back({name, text});
    }
    ExpectOnlyTheOutputFiles(work, world, row.args, files);
  }
}

}  // namespace
