// Sleep really waits, and leaves its line in the world's trace.
#include <windows.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "../../sim/sim_temp_dir.h"
#include "sim_world.h"

namespace {

TEST(Sleep, WaitsAndTracesEachPause) {
  SimTempDir dir;
  std::string error;
  // The relative trace path lands in the directory passed here, which is where dir.Read looks for
  // it below.
  ASSERT_TRUE(qvsim::LoadWorldText("trace = \"trace.log\"\n", "world.toml", dir.path(), &error))
      << error;
  auto start = std::chrono::steady_clock::now();
  Sleep(2);
  Sleep(0);
  Sleep(15);
  auto elapsed = std::chrono::steady_clock::now() - start;
  // 2 + 0 + 15 = 17 ms is only a lower bound, as a busy machine may take longer. The zero pause
  // still gets its trace line.
  EXPECT_GE(elapsed, std::chrono::milliseconds(17));
  EXPECT_EQ(dir.Read("trace.log"), "sleep 2\nsleep 0\nsleep 15\n");
  qvsim::ResetWorld();
}

TEST(Sleep, WithoutTraceOnlyWaits) {
  SimTempDir dir;
  std::string error;
  ASSERT_TRUE(qvsim::LoadWorldText("", "world.toml", dir.path(), &error)) << error;
  auto start = std::chrono::steady_clock::now();
  Sleep(3);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3));
  qvsim::ResetWorld();
}

TEST(LastError, IsKeptPerThread) {
  SetLastError(ERROR_MORE_DATA);
  DWORD other = 1;
  // The join makes it sound to read other afterwards. It starts at 1, so the 0 must come from the
  // new thread.
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(other, (DWORD)ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MORE_DATA);
}

TEST(Lstr, LengthsAndBoundedCopies) {
  EXPECT_EQ(lstrlenA("abc"), 3);
  EXPECT_EQ(lstrlenA(NULL), 0);
  // The count of 3 includes the terminator: 'a', 'b' and NUL fill out[0] to out[2], and the '#' in
  // out[3] shows that nothing went further.
  char out[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(lstrcpynA(out, "abcdef", 3), out);
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(out[3], '#');
  EXPECT_EQ(lstrcpynA(NULL, "a", 3), (LPSTR)NULL);
}

}  // namespace
