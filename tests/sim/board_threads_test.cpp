// The world used from several threads at once, a board per thread, as
// qvtool's workers use it: every trace line whole and tagged with its board,
// each board's lines in its calls' order, each pause on its thread's board.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim_temp_dir.h"
#include "sim_world.h"

namespace qvsim {
namespace {

constexpr int kBoards = 4;
constexpr int kCalls = 300;

TEST(BoardThreads, EachBoardsLinesAreWholeTaggedAndInOrder) {
  SimTempDir dir;
  std::string world = "trace = \"trace.log\"\n";
  for (int i = 0; i < kBoards; ++i) world += "[[device]]\nname = \"USB 6250 Video\"\n";
  std::string error;
  ASSERT_TRUE(LoadWorldText(world, "world.toml", dir.path(), &error)) << error;

  std::vector<std::thread> workers;
  for (int b = 0; b < kBoards; ++b) {
    workers.emplace_back([b] {
      std::shared_ptr<Board> board = DeviceBoard(static_cast<size_t>(b));
      for (uint32_t n = 0; n < kCalls; ++n) {
        // A register descriptor naming the call's number: the trace shows it.
        uint32_t descriptor = 1 | (n & 0xFF) << 8;
        board->Call(true, PROP_REG_INDEX, &descriptor);
        if (n % 50 == 0) CurrentWorld()->TraceSleep(n / 50);
      }
    });
  }
  for (std::thread &w : workers) w.join();

  std::ifstream in(dir.File("trace.log"));
  std::vector<uint32_t> next(kBoards, 0);
  std::vector<int> sleeps(kBoards, 0);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    int board = 0;
    char rest[64] = {};
    ASSERT_EQ(2, sscanf(line.c_str(), "[%d] %63[^\n]", &board, rest)) << line;
    ASSERT_TRUE(board >= 1 && board <= kBoards) << line;
    uint32_t &expected = next[board - 1];
    const std::string call = rest;
    if (call.compare(0, 6, "sleep ") == 0) {
      EXPECT_EQ("sleep " + std::to_string(sleeps[board - 1]++), call) << "board " << board;
      continue;
    }
    char bytes[16];
    snprintf(bytes, sizeof bytes, "01%02x0000", expected & 0xFF);
    EXPECT_EQ(std::string("set 0x1005 ") + bytes + " -> 0x00000000", call) << "board " << board;
    ++expected;
  }
  EXPECT_EQ(kBoards * (kCalls + kCalls / 50), lines);
  for (int b = 0; b < kBoards; ++b) EXPECT_EQ(static_cast<uint32_t>(kCalls), next[b]) << b;
  ResetWorld();
}

// A world of one board keeps the lines it always had, untagged.
TEST(BoardThreads, ALoneBoardsLinesAreUntagged) {
  SimTempDir dir;
  std::string error;
  ASSERT_TRUE(LoadWorldText("trace = \"trace.log\"\n[[device]]\n", "world.toml", dir.path(), &error)) << error;
  uint32_t descriptor = 0x0201;
  DeviceBoard(0)->Call(true, PROP_REG_INDEX, &descriptor);
  CurrentWorld()->TraceSleep(2);
  std::ifstream in(dir.File("trace.log"));
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ("set 0x1005 01020000 -> 0x00000000\nsleep 2\n", text.str());
  ResetWorld();
}

}  // namespace
}  // namespace qvsim
