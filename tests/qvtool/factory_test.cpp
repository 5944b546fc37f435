// What a production line needs of qvtool beyond the happy path, end to end
// on both builds: a serial that cannot be recorded never reaches a board,
// the board named is the board written, a part too small fails verify, the
// station's files are checked before any board, and a write cut short
// leaves a blank part unsigned.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// A board's table of a world file.
std::string Board(const std::string &name, int index, const std::string &extra = "") {
  return "[[device]]\nname = \"" + name + "\"\nchip_id = 18\nchip_config = 0x10\n" + extra +
         "[device.eeprom]\nsize = 256\nfile = \"eeprom" + std::to_string(index) + ".bin\"\n";
}

fs::path WorldOf(const fs::path &work, const std::string &boards) {
  WriteText(work / "world.toml", "trace = \"trace.log\"\n" + boards);
  return work / "world.toml";
}

TEST(Factory, ASerialThatCannotBeRecordedNeverReachesABoard) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work, 3);
  WriteText(work / "serial.txt", "7\n");
  ASSERT_EQ(0, chmod((work / "serial.txt").c_str(), 0444));
  const Outcome run = Tool(work, world, {"eeprom", "write", "t.bin", "--all", "--serial", "SN{n:05}", "--counter",
                                         "serial.txt", "--log", "log.csv"});
  chmod((work / "serial.txt").c_str(), 0644);
  EXPECT_EQ(1, run.status) << run.out << run.err;
  // Every number of the run is recorded before the first board is touched:
  // the run ends there, saying why, and no board was written.
  EXPECT_NE(std::string::npos, run.err.find("read-only")) << run.err;
  EXPECT_EQ("", run.out);
  EXPECT_EQ(0, Count(ReadText(work / "trace.log"), kDataWrite));
  EXPECT_EQ("7\n", ReadText(work / "serial.txt"));
  EXPECT_FALSE(fs::exists(work / "serial.txt.new"));
}

// The counter's largest number is still readable by the next run, which
// then refuses to go past it rather than wrap to 0.
TEST(Factory, TheCounterEndsAtItsLargestNumber) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work);
  WriteText(work / "serial.txt", "18446744073709551614\n");
  const std::vector<std::string> args = {"eeprom", "write", "t.bin", "--serial", "{n}", "--counter", "serial.txt"};
  Outcome run = Tool(work, world, args);
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_EQ("18446744073709551615\n", ReadText(work / "serial.txt"));
  fs::remove(work / "trace.log");
  run = Tool(work, world, args);
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("cannot go past")) << run.out;
  EXPECT_EQ(0, Count(ReadText(work / "trace.log"), kDataWrite));
  // In a gang the boards before it still get the last numbers.
  WriteText(work / "serial.txt", "18446744073709551613\n");
  for (int i = 0; i < 3; ++i) fs::remove(work / ("eeprom" + std::to_string(i) + ".bin"));
  run = Tool(work, World(work, 3), {"--json", "eeprom", "write", "t.bin", "--all", "--serial", "{n}", "--counter",
                                    "serial.txt", "--no-backup"});
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"18446744073709551613\"")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"18446744073709551614\"")) << run.out;
  EXPECT_EQ(1, Count(run.out, "cannot go past")) << run.out;
  EXPECT_EQ("18446744073709551615\n", ReadText(work / "serial.txt"));
  // Digits and one line end: a blank on either side is refused alike.
  for (const char *text : {" 7\n", "7 \n"}) {
    WriteText(work / "serial.txt", text);
    fs::remove(work / "trace.log");
    run = Tool(work, world, args);
    EXPECT_EQ(2, run.status) << "\"" << text << "\": " << run.out << run.err;
    EXPECT_EQ(0, Count(ReadText(work / "trace.log"), kDataWrite));
  }
}

// Two boards backed up in the same second: the second finds the first name
// taken and takes the next; no backup is overwritten.
TEST(Factory, BackupsInOneSecondNeverShareAName) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  WriteText(work / "eeprom0.bin", std::string(256, '\x11'));
  WriteText(work / "eeprom1.bin", std::string(256, '\x22'));
  const Outcome run = Tool(work, World(work, 2), {"eeprom", "write", "t.bin", "--all"});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  std::multiset<std::string> contents;
  for (const auto &entry : fs::directory_iterator(work / "qvtool-backups")) contents.insert(ReadText(entry.path()));
  EXPECT_EQ((std::multiset<std::string>{std::string(256, '\x11'), std::string(256, '\x22')}), contents);
}

TEST(Factory, VerifyFailsAPartTooSmallForTheImage) {
  const fs::path work = Work();
  WriteSmallTemplate(work);
  const fs::path world = World(work, 1, 128);
  ASSERT_EQ(0, Tool(work, world, {"eeprom", "write", "small.toml"}).status);
  // The template needs 138 bytes: the write is refused, and verify must not
  // say the part holds it either.
  EXPECT_EQ(1, Tool(work, world, {"eeprom", "write", "t.toml"}).status);
  const Outcome verify = Tool(work, world, {"eeprom", "verify", "t.toml"});
  EXPECT_EQ(1, verify.status) << verify.out;
  EXPECT_NE(std::string::npos, verify.out.find("byte 128 (0x80): the part holds 128 bytes")) << verify.out;
}

struct PickCase {
  const char *name;
  std::string boards;
  std::vector<std::string> device;  // --device NAME, or nothing
  int status;
  const char *said;    // in the output
  int writtenBoard;    // whose EEPROM file got the image; -1: none
};

TEST(Factory, TheBoardNamedIsTheBoardWritten) {
  const PickCase cases[] = {
      {"an exact name wins over a prefix",
       Board("USB 6250 Video #2", 0) + Board("USB 6250 Video", 1), {"--device", "USB 6250 Video"}, 0,
       "USB 6250 Video: ok", 1},
      {"a prefix of two boards is refused",
       Board("USB 6250 Video #2", 0) + Board("USB 6250 Video #3", 1), {"--device", "USB 6250"}, 2,
       "matches 2 boards (\"USB 6250 Video #2\" at \\\\?\\usb#vid_0000&pid_6250#qvsim&0&1#", -1},
      {"two boards of one name: refused by name, taken by path",
       Board("USB 6250 Video", 0) + Board("USB 6250 Video", 1, "path = \"\\\\\\\\?\\\\usb#hub2-port4\"\n"),
       {"--device", "\\\\?\\usb#hub2-port4"}, 0, "USB 6250 Video: ok", 1},
      {"without --device: the board bound, past one without the interface",
       Board("Other Camera", 0, "custom_property = false\n") + Board("USB 6250 Video", 1), {}, 0,
       "USB 6250 Video: ok", 1},
      {"without --device: the registry's board",
       "[registry.\"System\\\\CurrentControlSet\\\\Services\\\\USB6200\\\\TwainDS\"]\nDSName = \"USB 6260 Video\"\n" +
           Board("USB 6250 Video", 0) + Board("USB 6260 Video", 1),
       {}, 0, "USB 6260 Video: ok", 1},
  };
  for (const PickCase &c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path work = Work() / std::to_string(&c - cases);
    fs::create_directories(work);
    ASSERT_EQ(0, Template(work, "t.bin").status);
    const fs::path world = WorldOf(work, c.boards);
    std::vector<std::string> args = c.device;
    for (const char *a : {"eeprom", "write", "t.bin", "--no-backup"}) args.push_back(a);
    const Outcome run = Tool(work, world, args);
    EXPECT_EQ(c.status, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, (run.out + run.err).find(c.said)) << run.out << run.err;
    for (int board = 0; board < 2; ++board) {
      EXPECT_EQ(board == c.writtenBoard, fs::exists(work / ("eeprom" + std::to_string(board) + ".bin")))
          << "board " << board;
    }
  }
}

TEST(Factory, TheStationsFilesAreCheckedBeforeAnyBoard) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work);
  fs::create_directories(work / "a-folder");
  const std::vector<std::string> runs[] = {
      {"eeprom", "write", "t.bin", "--log", "a-folder"},
      {"eeprom", "write", "t.bin", "--backup-dir", "t.bin"},
      {"eeprom", "write", "t.bin", "--serial", "{n:099}"},
      {"eeprom", "write", "t.bin", "--serial", "SN\n{n}"},
  };
  for (const std::vector<std::string> &args : runs) {
    SCOPED_TRACE(args[3] + " " + args[4]);
    fs::remove(work / "trace.log");
    const Outcome run = Tool(work, world, args);
    EXPECT_EQ(2, run.status) << run.out << run.err;
    EXPECT_EQ(0, Count(ReadText(work / "trace.log"), kDataWrite));
  }
}

// The board unplugged partway through a first write: the signature goes
// last, so the part is not left looking signed.
TEST(Factory, AWriteCutShortLeavesABlankPartUnsigned) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work, 1, 256, "", "world.toml");
  std::string text = ReadText(world);
  text.replace(text.find("chip_config = 0x10\n"), 19, "chip_config = 0x10\nunplug_after = 300\n");
  WriteText(world, text);
  const Outcome run = Tool(work, world, {"eeprom", "write", "t.bin"});
  EXPECT_EQ(1, run.status) << run.out;
  const std::string part = ReadText(work / "eeprom0.bin");
  ASSERT_EQ(256u, part.size());
  EXPECT_EQ(std::string(4, '\xff'), part.substr(0, 4));
  EXPECT_NE(std::string(256, '\xff'), part) << "some words did go out";
}

// An image that fails validation is written out by eeprom read, which then
// does not pass.
TEST(Factory, ReadingAnInvalidImageFails) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  std::string image = ReadText(work / "t.bin");
  image[52] = static_cast<char>(0xFF);  // Contrast: 00 - 3f
  WriteText(work / "eeprom0.bin", image);
  const fs::path world = World(work);
  ASSERT_EQ(1, Tool(work, world, {"image", "check", "eeprom0.bin"}).status);
  const Outcome run = Tool(work, world, {"eeprom", "read", "-o", "back.bin"});
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_EQ(image, ReadText(work / "back.bin"));
}

// Ctrl-C or SIGTERM mid-write: the board in hand ends with its log line, the
// status says which signal, and nothing stops the next run.
// Under Wine the signal goes to the Windows program's own process, as a
// terminal's Ctrl-C reaches it; SIGTERM is left out there: Wine ends a
// Windows process on SIGTERM without any event a program could handle.
TEST(Factory, AnInterruptedRunLogsItsBoardAndBlocksNobody) {
  const bool wine = !Under().launcher.empty();
  for (int signal : {SIGINT, SIGTERM}) {
    if (wine && signal == SIGTERM) continue;
    SCOPED_TRACE(signal);
    const fs::path work = Work() / std::to_string(signal);
    fs::create_directories(work);
    ASSERT_EQ(0, Template(work, "t.bin").status);
    // Every data word fails its ten attempts: a write of seconds.
    const fs::path world = World(work, 1, 256,
                                 "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\ntimes = 100000\n");
    const pid_t pid = Start(work, world, Under().tool,
                            {"eeprom", "write", "t.bin", "--serial", "{n}", "--log", "log.csv"}, "tool");
    // Into the write: past the read's 64 pauses, its failed attempts pause.
    // However long a loaded machine takes to get there: a signal before the
    // program's handler is in place would test nothing of it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Count(ReadText(work / "trace.log"), "sleep 2") < 80 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (Count(ReadText(work / "trace.log"), "sleep 2") < 80) {
      kill(pid, SIGKILL);
      Finish(pid, work, "tool");
      FAIL() << "the write never began";
    }
    const pid_t target = wine ? WindowsProgramIn(work) : pid;
    ASSERT_GT(target, 0) << "the Windows program was not found";
    kill(target, signal);
    const Outcome run = Finish(pid, work, "tool");
    EXPECT_EQ(128 + signal, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, ReadText(work / "log.csv").find(",failed: interrupted,")) << ReadText(work / "log.csv");
    const fs::path clean = World(work, 1, 256, "", "clean.toml");
    const Outcome next = Tool(work, clean, {"eeprom", "write", "t.bin", "--serial", "{n}"});
    EXPECT_EQ(0, next.status) << next.out << next.err;
  }
}

// A small image on a big part reads back with the part's upper half along:
// no difference for image diff, which compares the bytes the images use.
TEST(Factory, ASmallImageReadBackFromABigPartIsTheSame) {
  const fs::path work = Work();
  WriteSmallTemplate(work);
  WriteText(work / "eeprom0.bin", std::string(256, '\x5a'));
  const fs::path world = World(work);
  ASSERT_EQ(0, Tool(work, world, {"eeprom", "write", "small.toml", "--no-backup"}).status);
  ASSERT_EQ(0, Tool(work, world, {"eeprom", "read", "-o", "back.bin"}).status);
  EXPECT_EQ(std::string(128, '\x5a'), ReadText(work / "back.bin").substr(128));
  const Outcome diff = Tool(work, world, {"image", "diff", "small.toml", "back.bin"});
  EXPECT_EQ(0, diff.status) << diff.out;
  EXPECT_EQ("", diff.out);
}

// An output that cannot be written leaves nothing under its name, and no
// temporary file either; i2c scan does not pass when the driver fails.
TEST(Factory, FailuresLeaveNothingHalfDone) {
  const fs::path work = Work();
  fs::create_directories(work / "a-folder");
  const Outcome out = Template(work, "a-folder");
  EXPECT_NE(0, out.status);
  EXPECT_TRUE(fs::is_directory(work / "a-folder"));
  for (const auto &entry : fs::directory_iterator(work)) {
    EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
  }
  const fs::path world = World(work, 1, 256, "", "world.toml");
  std::string text = ReadText(world);
  text.replace(text.find("chip_config = 0x10\n"), 19, "chip_config = 0x10\nunplug_after = 2\n");
  WriteText(world, text);
  const Outcome scan = Tool(work, world, {"i2c", "scan"});
  EXPECT_EQ(1, scan.status) << scan.out << scan.err;
  EXPECT_NE(std::string::npos, scan.err.find("the driver failed")) << scan.err;
}

struct DecodedCase {
  const char *name;
  const char *from;  // replaced in the template's decoded text
  const char *to;
  int status;        // image check's; under Wine, statusWine
  int statusWine;
  const char *said;
};

// What would change a value silently is refused with the file, line and key.
TEST(Factory, DecodedFilesThatWouldChangeMeaningAreRefused) {
  const DecodedCase cases[] = {
      {"a decimal number", "\"Video Standard\" = 0x1", "\"Video Standard\" = 10", 2, 2,
       "\"Video Standard\": 10 is written in decimal"},
      {"a single decimal digit means the same", "\"Video Standard\" = 0x1", "\"Video Standard\" = 1", 0, 0, ""},
      {"a deleted key", "\"Vendor ID\" = 0x7a3c\n", "", 2, 2, "\"Vendor ID\": missing"},
      {"not UTF-8", "\"Vendor String\" = \"\"", "\"Vendor String\" = \"Caf\xe9\"", 2, 2, "utf-8"},
      {"a byte order mark", "# QV configuration", "\xef\xbb\xbf# QV configuration", 0, 0, ""},
      // The stand-in's code page is UTF-8; Wine's is 1252, which has no CJK.
      {"a character the code page lacks", "\"Vendor String\" = \"\"",
       "\"Vendor String\" = \"\xe4\xb8\xad\xe6\x96\x87\"", 0, 2, "cannot be stored"},
  };
  for (const DecodedCase &c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path work = Work() / std::to_string(&c - cases);
    fs::create_directories(work);
    ASSERT_EQ(0, Template(work, "t.toml").status);
    std::string text = ReadText(work / "t.toml");
    const size_t at = text.find(c.from);
    ASSERT_NE(std::string::npos, at);
    text.replace(at, std::string(c.from).size(), c.to);
    WriteText(work / "edited.toml", text);
    const Outcome run = Tool(work, World(work, 0, 256, "", "none.toml"), {"image", "check", "edited.toml"});
    const int expected = Under().launcher.empty() ? c.status : c.statusWine;
    EXPECT_EQ(expected, run.status) << run.out << run.err;
    if (expected == 2) {
      EXPECT_NE(std::string::npos, run.err.find("edited.toml:")) << run.err;
      EXPECT_NE(std::string::npos, run.err.find(c.said)) << run.err;
    }
  }
}

// A serial pattern the code page cannot carry is refused before any board.
TEST(Factory, ASerialPatternTheCodePageLacksIsRefused) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work, 2);
  const Outcome run =
      Tool(work, world, {"eeprom", "write", "t.bin", "--all", "--serial", "\xe4\xb8\xad-{n}", "--no-backup"});
  if (Under().launcher.empty()) {
    EXPECT_EQ(0, run.status) << run.out << run.err;  // UTF-8 carries every character
  } else {
    EXPECT_EQ(2, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.err.find("cannot be stored")) << run.err;
    EXPECT_EQ(0, Count(ReadText(work / "trace.log"), kDataWrite));
  }
}

}  // namespace

// Without a ledger the station log plays its part: a run killed mid-write
// leaves its reservation in the log (and no lock that stops the next run).
// Its number goes to no other board: the next run on that port, its part
// never signed, gives the board a new number, and a run after it keeps the
// serial the part now holds.
TEST(Factory, AKilledRunsNumberGoesToNoOtherBoard) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  // Word 16 fails nine times and the read-back pauses after every word: the
  // board is still being written when its first data word shows.
  const fs::path slow = World(work, 1, 256,
                              "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = 0x40\n"
                              "times = 9\nresult = 0x80004005\n",
                              "slow.toml");
  const std::vector<std::string> args = {"--json", "eeprom", "write", "t.bin", "--serial", "SN{n:03}",
                                         "--counter", "serial.txt", "--log", "log.csv", "--no-backup"};
  const Outcome killed = KillWhenWriting(Start(work, slow, Under().tool, args, "killed"), work, "killed");
  ASSERT_EQ(-1, killed.status) << "ended before the kill: " << killed.out;
  EXPECT_EQ("2\n", ReadText(work / "serial.txt"));
  EXPECT_EQ(1, Count(ReadText(work / "log.csv"), ",SN001,reserved,"));

  const fs::path world = World(work);
  Outcome run = Tool(work, world, args);
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN002\"")) << run.out;
  EXPECT_EQ(std::string::npos, run.out.find("adopted")) << "the part was not left signed";
  run = Tool(work, world, args);
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN002\",\"adopted\":true")) << run.out;
  EXPECT_EQ("3\n", ReadText(work / "serial.txt"));
  // SN001's last row is still its reservation: no board holds it.
  const std::string log = ReadText(work / "log.csv");
  EXPECT_EQ(1, Count(log, ",SN001,")) << log;
}
