// What the line relies on when qvtool writes a board, held end to end on the
// driver trace: only the words that differ go out, the part is read back
// after the last of them (and not with --no-verify), a part that does not
// keep a word fails the board (whichever word), and the backup is the part
// as it was. Reads and verifies read every word once and name the first
// difference. A read acknowledged without data never makes a 128-byte part
// look bigger.
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// One EEPROM transfer as the trace shows it: a descriptor (set 0x1007 with
// count, sub-address, device 0xa0 and mode 1), then the data call.
struct Transfer {
  bool write;
  int word;
};

std::vector<Transfer> EepromTransfers(const std::string &trace) {
  std::vector<Transfer> out;
  std::istringstream lines(trace);
  std::string line;
  int sub = -1;
  while (std::getline(lines, line)) {
    // "set 0x1007 04SSa001 -> ...": bytes in memory order, SS the sub-address.
    if (line.compare(0, 11, "set 0x1007 ") == 0 && line.size() >= 19 && line.compare(15, 4, "a001") == 0) {
      sub = std::stoi(line.substr(13, 2), nullptr, 16);
      continue;
    }
    if (sub >= 0 && line.compare(0, 11, "set 0x1008 ") == 0) out.push_back({true, sub / 4});
    if (sub >= 0 && line.compare(0, 10, "get 0x1008") == 0) out.push_back({false, sub / 4});
    if (line.compare(0, 5, "sleep") != 0) sub = -1;
  }
  return out;
}

std::set<int> Written(const std::vector<Transfer> &transfers) {
  std::set<int> words;
  for (const Transfer &t : transfers) {
    if (t.write) words.insert(t.word);
  }
  return words;
}

// The reads after the last write, word by word, each counted.
std::vector<int> ReadsAfterLastWrite(const std::vector<Transfer> &transfers) {
  size_t last = 0;
  bool any = false;
  for (size_t i = 0; i < transfers.size(); ++i) {
    if (transfers[i].write) {
      last = i;
      any = true;
    }
  }
  std::vector<int> counts(64, 0);
  for (size_t i = any ? last + 1 : 0; i < transfers.size(); ++i) {
    if (!transfers[i].write) ++counts[transfers[i].word];
  }
  return counts;
}

// The two images written: the QV6250 template (138 bytes used: 64 words) and
// the same without its product string (used 106: 32 words).
std::string ImageBytesOf(const fs::path &work, bool small) {
  WriteSmallTemplate(work);
  const char *source = small ? "small.toml" : "t.toml";
  EXPECT_EQ(0, Tool(work, World(work, 0, 256, "", "none.toml"), {"image", "encode", source, "-o", "image.bin"})
                   .status);
  return ReadText(work / "image.bin");
}

struct WriteRow {
  const char *name;
  bool small;       // a 32-word image
  int changed;      // the word of the part that differs from the image
  bool verify;
  bool keeps;       // false: the part acknowledges that word but does not keep it
};

// Each row: the part holds the image but one word; eeprom write must send
// that word and no other, read the whole part back after it (or, with
// --no-verify, not at all) and save the part as it was.
TEST(WritePromises, OnlyTheWordThatDiffersThenTheReadBack) {
  const WriteRow rows[] = {
      {"first word after the signature", false, 1, true, true},
      {"last word of a 32-word image", true, 31, true, true},
      {"last word of a 64-word image", false, 63, true, true},
      {"last word below the half", false, 31, true, true},
      {"first word above the half", false, 32, true, true},
      {"first word after the signature, no verify", false, 1, false, true},
      {"last word of a 64-word image, no verify", false, 63, false, true},
      {"a word the part does not keep", false, 40, true, false},
      {"a word the part does not keep, no verify", false, 40, false, false},
  };
  for (const WriteRow &row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path work = Work() / std::to_string(&row - rows);
    fs::create_directories(work);
    const std::string image = ImageBytesOf(work, row.small);
    ASSERT_EQ(256u, image.size());
    std::string before = image;
    before[4 * row.changed + 2] = static_cast<char>(before[4 * row.changed + 2] ^ 0x5A);
    WriteText(work / "eeprom0.bin", before);
    const std::string fault = row.keeps ? std::string()
                                        : "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = " +
                                              std::to_string(4 * row.changed) + "\ntimes = 1\nresult = 0\n";
    const fs::path world = World(work, 1, 256, fault);
    std::vector<std::string> args = {"eeprom", "write", "image.bin"};
    if (!row.verify) args.push_back("--no-verify");
    fs::remove(work / "trace.log");
    const Outcome run = Tool(work, world, args);

    const std::vector<Transfer> transfers = EepromTransfers(ReadText(work / "trace.log"));
    EXPECT_EQ(std::set<int>{row.changed}, Written(transfers));
    const std::vector<int> reads = ReadsAfterLastWrite(transfers);
    for (int w = 0; w < 64; ++w) EXPECT_EQ(row.verify ? 1 : 0, reads[w]) << "word " << w << " read back";
    // Not kept: only the read-back can tell, and then the board fails.
    EXPECT_EQ(row.keeps || !row.verify ? 0 : 1, run.status) << run.out << run.err;
    if (!row.keeps && row.verify) {
      EXPECT_NE(std::string::npos, run.out.find("verify: differs at byte " + std::to_string(4 * row.changed + 2)))
          << run.out;
    }
    if (row.keeps) {
      EXPECT_EQ(image, ReadText(work / "eeprom0.bin"));
    }
    // The backup is the part as it was, byte for byte.
    std::vector<fs::path> backups;
    for (const auto &entry : fs::directory_iterator(work / "qvtool-backups")) backups.push_back(entry.path());
    ASSERT_EQ(1u, backups.size());
    EXPECT_EQ(before, ReadText(backups[0]));
  }
}

struct ReadBackRow {
  const char *name;
  bool small;  // a 32-word image
  int word;    // the word the part acknowledges and does not keep
};

// A blank part written whole that acknowledges one word and does not keep
// it: the read-back compares every word, the first and the last included,
// so the board fails at that word's first byte (the signature's: byte 0),
// and eeprom verify then finds the same.
TEST(WritePromises, AWordAcknowledgedButNotKeptFailsAtItsByte) {
  const ReadBackRow rows[] = {
      {"the signature word", false, 0},
      {"a middle word", false, 17},
      {"the last word of a 32-word image", true, 31},
      {"the last word of a 64-word image", false, 63},
  };
  const fs::path root = Work();
  const std::string images[] = {ImageBytesOf(root, false), ImageBytesOf(root, true)};
  for (const ReadBackRow &row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path work = root / std::to_string(&row - rows);
    fs::create_directories(work);
    const std::string &image = images[row.small ? 1 : 0];
    ASSERT_EQ(256u, image.size());
    WriteText(work / "image.bin", image);
    const size_t first = image.find_first_not_of('\xff', 4 * row.word);
    ASSERT_LT(first, static_cast<size_t>(4 * row.word + 4)) << "a word a blank part already holds";
    const fs::path world =
        World(work, 1, 256,
              "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = " + std::to_string(4 * row.word) +
                  "\ntimes = 1\nresult = 0\n");
    const std::string at = "at byte " + std::to_string(first) + " (";
    const Outcome run = Tool(work, world, {"eeprom", "write", "image.bin"});
    EXPECT_EQ(1, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("failed: verify: differs " + at)) << run.out;
    std::string kept = image.substr(0, row.small ? 128 : 256);
    kept.replace(4 * row.word, 4, 4, '\xff');
    EXPECT_EQ(kept, ReadText(work / "eeprom0.bin").substr(0, kept.size()));
    const Outcome verify = Tool(work, world, {"eeprom", "verify", "image.bin"});
    EXPECT_EQ(1, verify.status) << verify.out << verify.err;
    EXPECT_NE(std::string::npos, verify.out.find("differs from image.bin " + at)) << verify.out;
  }
}

// A part whose signature is damaged is not trusted word by word: every word
// of the image goes out, the signature last.
TEST(WritePromises, AnUnsignedPartIsWrittenWholeSignatureLast) {
  const fs::path work = Work();
  const std::string image = ImageBytesOf(work, false);
  std::string before = image;
  before[0] = static_cast<char>(before[0] ^ 0xFF);
  WriteText(work / "eeprom0.bin", before);
  const fs::path world = World(work);
  fs::remove(work / "trace.log");
  const Outcome run = Tool(work, world, {"eeprom", "write", "image.bin"});
  ASSERT_EQ(0, run.status) << run.out << run.err;
  std::vector<int> order;
  for (const Transfer &t : EepromTransfers(ReadText(work / "trace.log"))) {
    if (t.write) order.push_back(t.word);
  }
  ASSERT_EQ(64u, order.size());
  EXPECT_EQ(0, order.back());
  EXPECT_EQ(64u, std::set<int>(order.begin(), order.end()).size());
  EXPECT_EQ(image, ReadText(work / "eeprom0.bin"));
}

struct VerifyRow {
  const char *name;
  int offset;         // the byte of the part that differs; -1: none
  const char *names;  // what the first difference says
};

// eeprom read and verify read each word once; verify names the first
// difference by its offset and field.
TEST(WritePromises, ReadAndVerifyReadEachWordOnceAndNameTheDifference) {
  const VerifyRow rows[] = {
      {"the same", -1, ""},
      {"vendor ID", 4, "byte 4 (0x04), Vendor ID"},
      {"last word", 255, "byte 255 (0xff)"},
      {"two differences: the first named", 8, "byte 8 (0x08)"},
  };
  for (const VerifyRow &row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path work = Work() / std::to_string(&row - rows);
    fs::create_directories(work);
    const std::string image = ImageBytesOf(work, false);
    std::string part = image;
    if (row.offset >= 0) part[row.offset] = static_cast<char>(part[row.offset] ^ 0x01);
    if (row.offset == 8) part[200] = static_cast<char>(part[200] ^ 0x01);
    WriteText(work / "eeprom0.bin", part);
    const fs::path world = World(work);
    for (const char *command : {"verify", "read"}) {
      fs::remove(work / "trace.log");
      const Outcome run = std::string(command) == "verify"
                              ? Tool(work, world, {"eeprom", "verify", "image.bin"})
                              : Tool(work, world, {"eeprom", "read", "-o", "back.bin"});
      const std::vector<Transfer> transfers = EepromTransfers(ReadText(work / "trace.log"));
      std::vector<int> counts(64, 0);
      for (const Transfer &t : transfers) {
        EXPECT_FALSE(t.write) << command;
        ++counts[t.word];
      }
      for (int w = 0; w < 64; ++w) EXPECT_EQ(1, counts[w]) << command << ": word " << w;
      if (std::string(command) == "read") {
        EXPECT_EQ(part, ReadText(work / "back.bin"));
        continue;
      }
      EXPECT_EQ(row.offset < 0 ? 0 : 1, run.status) << run.out << run.err;
      if (row.offset >= 0) {
        EXPECT_NE(std::string::npos, run.out.find(row.names)) << run.out;
      }
    }
  }
}


// A 64-word image on a 128-byte part, blank or holding a signed image that
// fits it; the size check's read of sub-address 0x84 (word 33: word 1 again)
// acknowledged without data, or not. The part read first consumes one read
// there, so the fault lets that one through.
TEST(WritePromises, AReadWithoutDataDecidesNoSize) {
  for (bool blank : {true, false}) {
    std::string results[2];
    std::string parts[2];
    for (int faulty = 0; faulty < 2; ++faulty) {
      SCOPED_TRACE(std::string(blank ? "blank" : "signed") + (faulty ? ", read without data" : ""));
      const fs::path work = Work() / (std::to_string(blank) + std::to_string(faulty));
      fs::create_directories(work);
      const std::string small = ImageBytesOf(work, true).substr(0, 128);
      ImageBytesOf(work, false);  // image.bin: 64 words
      WriteText(work / "eeprom0.bin", blank ? std::string(128, '\xff') : small);
      const std::string fault = faulty ? "[[device.fault]]\ncall = \"get\"\nproperty = 0x1008\n"
                                         "sub_address = 0x84\nafter = 1\ntimes = 1\nresult = 0\n"
                                       : std::string();
      fs::remove(work / "trace.log");
      const Outcome run = Tool(work, World(work, 1, 128, fault), {"eeprom", "write", "image.bin"});
      EXPECT_EQ(1, run.status) << run.out << run.err;
      const char *const why = blank ? "failed: Error while writing EPROM" : "failed: Image does not fit";
      EXPECT_NE(std::string::npos, run.out.find(why)) << run.out;
      // The fault fired: an empty read at 0x84 is in the trace.
      EXPECT_EQ(faulty, Count(ReadText(work / "trace.log"), "set 0x1007 0484a001 -> 0x00000000\n"
                                                            "get 0x1008 -> 0x00000000\n"));
      results[faulty] = run.out.substr(0, run.out.find(" words written"));  // not the backup's name
      parts[faulty] = ReadText(work / "eeprom0.bin");
      if (!blank) {
        EXPECT_EQ(small, parts[faulty]) << "the signed part keeps its image";
      }
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(parts[0], parts[1]) << "the part as without the empty read";
  }
}

}  // namespace
