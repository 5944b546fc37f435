// Every board at once (--all): a worker per board, end to end on a world of
// eight boards. What one board does must never change another's, its serial
// comes from its place in the list, and its calls are those of a lone run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

const char kFailTenTimes[] =
    "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = 0x10\ntimes = 10\nresult = 0x80004005\n";

// A world of boards named alike, board i with extras[i] in its table (keys
// first: a fault table or an unplug count).
fs::path GangWorld(const fs::path &work, const std::vector<std::string> &extras) {
  std::string text = "trace = \"trace.log\"\n";
  for (size_t i = 0; i < extras.size(); ++i) {
    text += "[[device]]\nname = \"USB 6250 Video\"\nchip_id = 18\nchip_config = 0x10\n" + extras[i] +
            "[device.eeprom]\nsize = 256\nfile = \"eeprom" + std::to_string(i) + ".bin\"\n";
  }
  WriteText(work / "world.toml", text);
  return work / "world.toml";
}

std::string PathOf(int board) {  // 1-based, as the world's default paths count
  return "\\\\?\\usb#vid_0000&pid_6250#qvsim&0&" + std::to_string(board) +
         "#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
}

// A text as it sits in the string area: UTF-16LE.
std::string Utf16(const std::string &ascii) {
  std::string out;
  for (char c : ascii) out += std::string(1, c) + '\0';
  return out;
}

// The result line (JSON) that names `path`.
std::string LineAt(const std::string &out, const std::string &path) {
  std::string json = path;  // as JSON writes it: every backslash doubled
  for (size_t at = json.find('\\'); at != std::string::npos; at = json.find('\\', at + 2)) json.insert(at, "\\");
  for (const std::string &line : Lines(out)) {
    if (line.find("\"path\":\"" + json + "\"") != std::string::npos) return line;
  }
  return std::string();
}

// Board `tag`'s lines of a trace ("[3] "), the tag taken off. Not "sleep 0":
// a yield, no pause; the Windows build's thread library (linked into the
// program, so its Sleep is traced) yields while a worker thread ends.
std::string TraceOf(const std::string &trace, const std::string &tag) {
  std::string out;
  for (const std::string &line : Lines(trace)) {
    if (line.compare(0, tag.size(), tag) == 0 && line != tag + "sleep 0") out += line.substr(tag.size()) + "\n";
  }
  return out;
}

// Runs qvtool as Tool does, but gives up on a run that has not ended within
// a minute (a gang stuck waiting for a turn never does): killed, status -2.
Outcome ToolWithin(const fs::path &work, const fs::path &world, const std::vector<std::string> &args) {
  const pid_t pid = Start(work, world, Under().tool, args, "tool");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      const pid_t windows = Under().launcher.empty() ? 0 : WindowsProgramIn(work);
      if (windows > 0) kill(windows, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      Outcome stuck;
      stuck.status = -2;
      return stuck;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Outcome r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadText(work / "tool.out");
  r.err = ReadText(work / "tool.err");
  return r;
}

}  // namespace

// Four boards; the second fails at its first read, before its turn to take a
// number. It must not hold up the two after it: the run ends, and the three
// others get the first three numbers in list order.
TEST(Gang, ABoardThatFailsBeforeItsNumberHoldsUpNoOther) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  std::vector<std::string> extras(4);
  extras[1] = "[[device.fault]]\ncall = \"get\"\nproperty = 0x1008\ntimes = 1000\n";
  const fs::path world = GangWorld(work, extras);
  const Outcome run =
      ToolWithin(work, world, {"--json", "eeprom", "write", "t.bin", "--all", "--serial", "SN{n}", "--no-backup"});
  ASSERT_NE(-2, run.status) << "the run never ended";
  EXPECT_EQ(1, run.status) << run.out << run.err;
  ASSERT_EQ(4u, Lines(run.out).size()) << run.out;
  const char *const serials[] = {"SN1", "", "SN2", "SN3"};
  for (int b = 1; b <= 4; ++b) {
    const std::string line = LineAt(run.out, PathOf(b));
    EXPECT_NE(std::string::npos, line.find(std::string("\"serial\":\"") + serials[b - 1] + "\"")) << line;
    EXPECT_NE(std::string::npos, line.find(b == 2 ? "\"ok\":false" : "\"ok\":true")) << line;
  }
  EXPECT_NE(std::string::npos, LineAt(run.out, PathOf(2)).find("Error while reading EPROM")) << run.out;
  EXPECT_EQ("4\n", ReadText(work / "qvtool-serial.txt"));
  EXPECT_EQ(std::string::npos, ReadText(work / "eeprom1.bin").find_first_not_of('\xff')) << "board 2 untouched";
}

// Eight boards; the third has a word that fails ten times, the sixth is
// unplugged halfway through its write. The six others are programmed and
// verified with the numbers of their places; the two failures are reported
// with their paths, and no byte of any part differs from what its own write
// put there.
TEST(Gang, EightBoardsTwoFailTheOthersAreProgrammedInOrder) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  std::vector<std::string> extras(8);
  extras[2] = kFailTenTimes;
  extras[5] = "unplug_after = 300\n";
  const fs::path world = GangWorld(work, extras);
  const Outcome run = Tool(work, world, {"--json", "eeprom", "write", "t.bin", "--all", "--serial", "SN{n:02}",
                                         "--log", "log.csv", "--no-backup"});
  EXPECT_EQ(1, run.status) << run.out << run.err;

  // Every line is one whole JSON object, one per board.
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(8u, lines.size()) << run.out;
  for (const std::string &line : lines) {
    EXPECT_EQ('{', line.front()) << line;
    EXPECT_EQ('}', line.back()) << line;
    EXPECT_EQ(1, Count(line, "{\"ok\":")) << line;
  }
  const std::string log = ReadText(work / "log.csv");
  const std::string board1 = ReadText(work / "eeprom0.bin");
  for (int b = 1; b <= 8; ++b) {
    const std::string serial = "SN0" + std::to_string(b);
    const std::string line = LineAt(run.out, PathOf(b));
    ASSERT_FALSE(line.empty()) << b << "\n" << run.out;
    EXPECT_NE(std::string::npos, line.find("\"serial\":\"" + serial + "\"")) << line;
    const std::string part = ReadText(work / ("eeprom" + std::to_string(b - 1) + ".bin"));
    ASSERT_EQ(256u, part.size()) << b;
    if (b == 3 || b == 6) {
      EXPECT_NE(std::string::npos, line.find("\"ok\":false")) << line;
      EXPECT_NE(std::string::npos, log.find("," + serial + ",failed: ")) << log;
      // The signature goes last: a part cut short is not left signed.
      EXPECT_EQ(std::string(4, '\xff'), part.substr(0, 4)) << b;
      continue;
    }
    EXPECT_NE(std::string::npos, line.find("\"ok\":true")) << line;
    EXPECT_NE(std::string::npos, log.find("," + serial + ",ok,")) << log;
    EXPECT_NE(std::string::npos, log.find(PathOf(b))) << log;
    // The same bytes as the first board's part but for the serial.
    std::string same = part;
    const size_t at = same.find(Utf16(serial));
    ASSERT_NE(std::string::npos, at) << b;
    same.replace(at, 8, Utf16("SN01"));
    EXPECT_EQ(board1, same) << "board " << b;
  }
  EXPECT_NE(std::string::npos, LineAt(run.out, PathOf(3)).find("Error while writing EPROM"));
  // The last board succeeded: every number of the run stays used, the two
  // failed ones named in their lines and rows.
  EXPECT_EQ("9\n", ReadText(work / "qvtool-serial.txt"));
  // Each board's reservation, then its result.
  EXPECT_EQ(8, Count(log, ",reserved,"));
  EXPECT_EQ(16, Count(log, "\n"));

  // Read back and compared, every board at once: each of the six holds its
  // image; a part that does not match fails its line only.
  const Outcome read = Tool(work, world, {"--json", "eeprom", "read", "--all", "-o", "back.bin"});
  EXPECT_EQ(1, read.status) << read.out;
  for (int b = 1; b <= 8; ++b) {
    if (b == 3 || b == 6) continue;
    EXPECT_EQ(ReadText(work / ("eeprom" + std::to_string(b - 1) + ".bin")),
              ReadText(work / ("back-" + std::to_string(b) + ".bin")))
        << b;
  }
  const Outcome verify = Tool(work, world, {"--json", "eeprom", "verify", "--all", "back-4.bin"});
  EXPECT_EQ(1, verify.status);
  EXPECT_NE(std::string::npos, LineAt(verify.out, PathOf(4)).find("\"ok\":true")) << verify.out;
  EXPECT_NE(std::string::npos, LineAt(verify.out, PathOf(5)).find("\"error\":\"differs at")) << verify.out;
}

// Each board's calls in a gang run are the calls of a lone run of that board
// (--device PATH), in the same order: the workers share nothing that shows.
TEST(Gang, EachBoardsTraceIsThatOfALoneRun) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  std::vector<std::string> extras(4);
  extras[1] = kFailTenTimes;
  const fs::path world = GangWorld(work, extras);
  const std::vector<std::string> write = {"eeprom", "write", "t.bin", "--no-backup"};
  std::vector<std::string> all = write;
  all.push_back("--all");
  EXPECT_EQ(1, Tool(work, world, all).status);
  const std::string gang = ReadText(work / "trace.log");
  for (int b = 1; b <= 4; ++b) {
    // The same start: blank parts, no trace.
    for (int i = 0; i < 4; ++i) fs::remove(work / ("eeprom" + std::to_string(i) + ".bin"));
    fs::remove(work / "trace.log");
    std::vector<std::string> lone = {"--device", PathOf(b)};
    lone.insert(lone.end(), write.begin(), write.end());
    EXPECT_EQ(b == 2 ? 1 : 0, Tool(work, world, lone).status) << b;
    const std::string tag = "[" + std::to_string(b) + "] ";
    const std::string alone = ReadText(work / "trace.log");
    EXPECT_EQ(Count(alone, "\n"), Count(alone, "\n" + tag) + 1) << "a lone run's lines are all its board's";
    EXPECT_EQ(TraceOf(alone, tag), TraceOf(gang, tag)) << "board " << b;
    EXPECT_NE(std::string::npos, TraceOf(gang, tag).find("sleep ")) << "pauses belong to their board";
  }
}

// eeprom read --all puts each board's image in a file of its own: -o is
// needed, and not standard output.
TEST(Gang, ReadingEveryBoardNeedsAFile) {
  const fs::path work = Work();
  const fs::path world = GangWorld(work, std::vector<std::string>(2));
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"eeprom", "read", "--all"}, {"eeprom", "read", "--all", "-o", "-"}}) {
    const Outcome run = Tool(work, world, args);
    EXPECT_EQ(2, run.status);
    EXPECT_NE(std::string::npos, run.err.find("--all needs -o FILE")) << run.err;
  }
  EXPECT_EQ(2, Tool(work, world, {"--device", "USB", "eeprom", "verify", "x.bin", "--all"}).status);
}

// A gang of one is still a gang: its board bound by its worker.
TEST(Gang, OneBoardAlone) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = GangWorld(work, std::vector<std::string>(1));
  const Outcome run = Tool(work, world, {"eeprom", "write", "t.bin", "--all", "--serial", "SN{n}", "--no-backup"});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_EQ("USB 6250 Video: ok, serial SN1, 64 words written, at " + PathOf(1) + "\n", run.out);
  EXPECT_EQ(0, Tool(work, world, {"eeprom", "read", "--all", "-o", "b.bin"}).status);
  EXPECT_EQ(ReadText(work / "eeprom0.bin"), ReadText(work / "b-1.bin"));
  EXPECT_EQ(0, Tool(work, world, {"eeprom", "verify", "b-1.bin", "--all"}).status);
}
