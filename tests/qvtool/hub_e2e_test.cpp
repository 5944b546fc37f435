// A hub whose boards come and go while qvtool runs, and more boards than a
// hub of 64 ports holds. The world is rewritten as demos and tests are told
// to do it: a new file renamed over it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// Each board's word at 0x40 fails nine times, and the retries pause: a
// board is still being written well after its first data word shows.
const char kSlow[] =
    "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = 0x40\ntimes = 9\nresult = "
    "0x80004005\n";

std::string HubWorld(const std::vector<int> &ports) {
  std::string text = "trace = \"trace.log\"\n";
  for (int port : ports) {
    text += "[[device]]\nname = \"USB 6250 Video\"\npath = '" + PortPath(port) +
            "'\nchip_id = 18\nchip_config = 0x10\n" + kSlow +
            "[device.eeprom]\nsize = 256\nfile = \"port" + std::to_string(port) + ".bin\"\n";
  }
  return text;
}

void Rewrite(const fs::path &world, const std::string &text) {
  WriteText(world.string() + ".next", text);
  fs::rename(world.string() + ".next", world);
}

}  // namespace

// Five boards of an eight-port hub programmed at once; the board at port 3
// is pulled while it is being written. It fails alone, as an unplugged board
// does; the others are programmed.
TEST(Hub, ABoardPulledInHandFailsAloneTheOthersAreProgrammed) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = work / "world.toml";
  Rewrite(world, HubWorld({1, 2, 3, 5, 8}));
  const pid_t pid = Start(work, world, Under().tool,
                          {"--json", "eeprom", "write", "t.bin", "--all", "--no-backup"}, "run");
  // Board 3 (the third of the world, "[3] " in the trace) writing its first
  // word: its retries at 0x40 pause for longer than the world takes to
  // follow (kWorldLookMs) many times over.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadText(work / "trace.log").find("[3] set 0x1008 ") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Rewrite(world, HubWorld({1, 2, 5, 8}));
  const Outcome outcome = Finish(pid, work, "run");
  EXPECT_EQ(1, outcome.status) << outcome.out << outcome.err;

  const std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(5u, lines.size()) << outcome.out;
  for (int port : {1, 2, 3, 5, 8}) {
    std::string json = PortPath(port);
    for (size_t at = json.find('\\'); at != std::string::npos; at = json.find('\\', at + 2))
      json.insert(at, "\\");
    std::string line;
    for (const std::string &l : lines)
      if (l.find("\"path\":\"" + json + "\"") != std::string::npos) line = l;
    ASSERT_FALSE(line.empty()) << port << "\n" << outcome.out;
    if (port == 3) {
      // What an unplugged board's write says today.
      EXPECT_NE(std::string::npos, line.find("\"ok\":false")) << line;
      EXPECT_NE(std::string::npos, line.find("\"error\":\"Error while writing EPROM\"")) << line;
    } else {
      EXPECT_NE(std::string::npos, line.find("\"ok\":true")) << line;
    }
  }
  // Every call after the pull failed as an unplugged board's; none went
  // through to the part.
  const std::vector<std::string> trace = Lines(ReadText(work / "trace.log"));
  bool pulled = false;
  for (const std::string &line : trace) {
    if (line.compare(0, 4, "[3] ") != 0 || line.compare(4, 6, "sleep ") == 0) continue;
    if (line.find("-> 0x80070001") != std::string::npos) pulled = true;
    if (pulled) {
      EXPECT_NE(std::string::npos, line.find("-> 0x80070001")) << line;
    }
  }
  EXPECT_TRUE(pulled);
}

// More boards than 64: every one is listed and programmed; none is left out
// with a status that says all went well.
TEST(Hub, SeventyBoardsAreAllListedAndProgrammed) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work, 70);
  const Outcome list = Tool(work, world, {"list"});
  EXPECT_EQ(0, list.status) << list.err;
  EXPECT_EQ(70u, Lines(list.out).size()) << list.out;
  EXPECT_EQ(70, Count(list.out, "USB 6250 Video: chip 0x12"));
  const Outcome run =
      Tool(work, world, {"--json", "eeprom", "write", "t.bin", "--all", "--no-backup"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(70u, Lines(run.out).size());
  EXPECT_EQ(70, Count(run.out, "{\"ok\":true"));
  EXPECT_EQ(1, Count(run.out, "qvsim&0&70#")) << "the 70th board";
}
