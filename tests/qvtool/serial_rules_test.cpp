// The serial rules with the counter file and the station log, end to end on
// both builds: a part holding a serial given on another port (a copied
// image, boards swapped) is refused unless the operator says it is that
// board, a pattern without {n} is a usage mistake, only numbers no part
// holds go back, and a log that cannot take the board's reservation keeps
// the board untouched and the number.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kWrite = {"--json", "eeprom", "write", "t.bin", "--all", "--serial", "SN{n:03}",
                                         "--counter", "serial.txt", "--log", "log.csv", "--no-backup"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string> &more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(SerialRules, APartHoldingASerialGivenOnAnotherPortIsRefused) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work, 2);
  ASSERT_EQ(0, Tool(work, world, kWrite).status);
  // A copied image: the second part holds the first's serial.
  fs::copy_file(work / "eeprom0.bin", work / "eeprom1.bin", fs::copy_options::overwrite_existing);
  Outcome run = Tool(work, world, kWrite);
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN001\",\"adopted\":true")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("SN001 was given at this station on ")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("run again with --same-board")) << run.out;
  EXPECT_EQ("3\n", ReadText(work / "serial.txt")) << "a refused board takes no number";
  run = Tool(work, world, With(kWrite, {"--same-board"}));
  EXPECT_EQ(1, run.status) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("SN001 is held by another board of this run as well")) << run.out;

  // Boards swapped between the ports: refused; said to be the same boards,
  // programmed again with their own serials.
  fs::remove(work / "eeprom1.bin");
  ASSERT_EQ(0, Tool(work, world, kWrite).status);
  fs::rename(work / "eeprom0.bin", work / "swap.bin");
  fs::rename(work / "eeprom1.bin", work / "eeprom0.bin");
  fs::rename(work / "swap.bin", work / "eeprom1.bin");
  run = Tool(work, world, kWrite);
  EXPECT_EQ(1, run.status) << run.out;
  EXPECT_EQ(2, Count(run.out, "was given at this station on ")) << run.out;
  run = Tool(work, world, With(kWrite, {"--same-board"}));
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN003\",\"adopted\":true")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN001\",\"adopted\":true")) << run.out;
  EXPECT_EQ("4\n", ReadText(work / "serial.txt"));
}

TEST(SerialRules, APatternWithoutANumberIsAUsageMistake) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  for (const char *pattern : {"SN-000001", "SN{yyyy}", "{n"}) {
    SCOPED_TRACE(pattern);
    std::vector<std::string> args = kWrite;
    args[6] = pattern;
    const Outcome run = Tool(work, World(work, 2), args);
    EXPECT_EQ(2, run.status) << run.out << run.err;
    EXPECT_FALSE(fs::exists(work / "serial.txt"));
    EXPECT_FALSE(fs::exists(work / "trace.log") && Count(ReadText(work / "trace.log"), kDataWrite) > 0);
  }
  const Outcome run = Tool(work, World(work, 2), With({}, {"eeprom", "write", "t.bin", "--serial", "SN-000001"}));
  EXPECT_NE(std::string::npos, run.err.find("serial pattern: \"SN-000001\" has no {n}: every board would get the "
                                            "same serial"))
      << run.err;
}

// The counter's numbers that go back: the last board, signed but failing
// its verify, keeps its number; after Ctrl-C the numbers of boards left
// unsigned are back in the counter.
TEST(SerialRules, OnlyNumbersNoPartHoldsGoBackToTheCounter) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  // The third board acknowledges word 16 but does not keep it.
  const fs::path kept =
      World(work, 3, 256, "", "kept.toml");
  std::string text = ReadText(kept);
  const size_t third = text.rfind("[[device]]");
  text.insert(text.find("[device.eeprom]", third),
              "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = 0x40\ntimes = 1\nresult = 0\n");
  WriteText(kept, text);
  Outcome run = Tool(work, kept, kWrite);
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN003\",\"words")) << run.out;
  EXPECT_EQ("4\n", ReadText(work / "serial.txt"));

  // Ctrl-C while three new boards are being written (under Wine the
  // Windows program, not its runner, would have to get it: the one-board
  // case in the factory tests does that).
  if (!Under().launcher.empty()) return;
  for (int b = 0; b < 3; ++b) fs::remove(work / ("eeprom" + std::to_string(b) + ".bin"));
  fs::remove(work / "trace.log");
  const fs::path slow = World(work, 3, 256, SlowWrite(), "slow.toml");
  const pid_t pid = Start(work, slow, Under().tool, kWrite, "tool");
  for (int i = 0; i < 800 && Count(ReadText(work / "trace.log"), kDataWrite) < 6; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGINT);
  run = Finish(pid, work, "tool");
  EXPECT_EQ(130, run.status) << run.out << run.err;
  EXPECT_EQ(3, Count(run.out, "\"error\":\"interrupted\"")) << run.out;
  EXPECT_EQ("4\n", ReadText(work / "serial.txt"));
}

// A log on a full disk (RLIMIT_FSIZE at its size): the board's reservation
// cannot be recorded, so the board is not touched and its number goes back.
TEST(SerialRules, AFullLogKeepsTheBoardUntouchedAndTheNumber) {
  if (!Under().launcher.empty()) GTEST_SKIP() << "under Wine the prefix's own files would share the limit";
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  constexpr rlim_t kFull = 1 << 20;
  WriteText(work / "log.csv", std::string(kFull - 1, 'x') + "\n");
  WriteText(work / "serial.txt", "7\n");
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit full = before;
  full.rlim_cur = kFull;
  // The limit and the ignored SIGXFSZ go with the fork: writes past it fail.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &full));
  const pid_t pid = Start(work, World(work, 2), Under().tool, kWrite, "full");
  setrlimit(RLIMIT_FSIZE, &before);
  sigaction(SIGXFSZ, &old, nullptr);
  const Outcome run = Finish(pid, work, "full");
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_EQ(0, Count(run.out, "\"ok\":true")) << run.out;
  EXPECT_EQ(0, Count(ReadText(work / "trace.log"), kDataWrite)) << "a board was written";
  EXPECT_EQ("7\n", ReadText(work / "serial.txt"));
  EXPECT_EQ(kFull, fs::file_size(work / "log.csv"));
}

}  // namespace
