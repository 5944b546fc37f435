// The device watch: its timeouts and Stop on both builds; built for Windows
// and run under Wine through the runner (tests/windows/hub_test.sh), boards
// plugged in and pulled by rewriting the world file wake it long before its
// wait would end, and a rewrite that leaves every board as it was does not.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device_watch.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Milliseconds, as a number: what a failed check prints.
long long Since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

TEST(DeviceWatch, NothingAnnouncedWaitsTheWholeTime) {
  DeviceWatch watch;
#ifndef _WIN32
  EXPECT_FALSE(watch.announces());  // the stand-in: the caller polls
#endif
  const auto start = Clock::now();
  EXPECT_FALSE(watch.WaitForChange(milliseconds(300)));
  EXPECT_GE(Since(start), 300);
}

TEST(DeviceWatch, StopEndsAWaitAtOnceAndEveryLaterOne) {
  DeviceWatch watch;
  const auto start = Clock::now();
  std::thread stopper([&] {
    std::this_thread::sleep_for(milliseconds(100));
    watch.Stop();
  });
  EXPECT_FALSE(watch.WaitForChange(milliseconds(20000)));
  stopper.join();
  EXPECT_LT(Since(start), 5000);
  const auto again = Clock::now();
  EXPECT_FALSE(watch.WaitForChange(milliseconds(20000)));
  EXPECT_LT(Since(again), 1000);
}

#ifdef _WIN32

std::string PortPath(int port) {
  return "\\\\?\\usb#vid_0000&pid_6250#hub&0&" + std::to_string(port) +
         "#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
}

// A board at each of `ports`, of chip `chip` (which the registration does
// not hold: changing it changes no device entry).
std::string HubWorld(const std::vector<int> &ports, int chip = 0x12) {
  std::string text;
  for (int port : ports)
    text += "[[device]]\nname = \"USB 6250 Video\"\npath = '" + PortPath(port) +
            "'\nchip_id = " + std::to_string(chip) + "\n[device.eeprom]\nfile = \"port" +
            std::to_string(port) + ".bin\"\n";
  return text;
}

// The runner's world (QV_SIM), rewritten as a hub's operator is told to: a
// new file renamed over it. Each test starts on an empty hub.
class WatchedHub : public testing::Test {
 protected:
  void SetUp() override {
    const char *given = getenv("QV_SIM");
    ASSERT_TRUE(given && given[0]) << "QV_SIM must name the world file (tests/windows/hub_test.sh)";
    world_ = given;
    Rewrite(HubWorld({}));
    ASSERT_TRUE(watch_.announces());
    // What the empty hub announced, if anything, is not this test's.
    for (int i = 0; i < 20 && watch_.WaitForChange(milliseconds(300)); ++i) {
    }
  }

  // Returns the moment the new version took the world's name.
  Clock::time_point Rewrite(const std::string &text) {
    const std::string next = world_ + ".next";
    FILE *f = fopen(next.c_str(), "wb");
    EXPECT_NE(f, nullptr) << next;
    if (!f) return Clock::now();
    EXPECT_EQ(text.size(), fwrite(text.data(), 1, text.size(), f));
    EXPECT_EQ(0, fclose(f));
    EXPECT_TRUE(MoveFileExA(next.c_str(), world_.c_str(), MOVEFILE_REPLACE_EXISTING));
    return Clock::now();
  }

  std::string world_;
  DeviceWatch watch_;
};

// Well below the station's poll fallback: the runner looks every 50 ms.
const long long kAnnouncedWithinMs = 1000;

TEST_F(WatchedHub, BoardsPluggedInAndPulledWakeTheWatch) {
  std::vector<int> ports;
  std::vector<long long> latencies;
  for (int round = 0; round < 12; ++round) {
    // Plugged in twice, pulled once: the hub fills, and each kind is seen.
    if (round % 3 == 2)
      ports.erase(ports.begin());
    else
      ports.push_back(round + 1);
    // Each rename at another moment of the runner's 50 ms look, so that the
    // figures are not all of one phase.
    std::this_thread::sleep_for(milliseconds(round * 17 % 50));
    const auto renamed = Rewrite(HubWorld(ports));
    EXPECT_TRUE(watch_.WaitForChange(milliseconds(5000))) << "round " << round;
    const long long took = Since(renamed);
    EXPECT_LT(took, kAnnouncedWithinMs) << "round " << round;
    latencies.push_back(took);
  }
  std::vector<long long> sorted = latencies;
  std::sort(sorted.begin(), sorted.end());
  std::string all;
  for (long long ms : latencies) all += std::to_string(ms) + " ";
  printf("rename to WaitForChange: median %lld ms, max %lld ms (%s)\n", sorted[sorted.size() / 2],
         sorted.back(), all.c_str());
  RecordProperty("median_ms", std::to_string(sorted[sorted.size() / 2]));
}

TEST_F(WatchedHub, ARewriteThatKeepsEveryBoardIsNotAnnounced) {
  Rewrite(HubWorld({1, 2}));
  ASSERT_TRUE(watch_.WaitForChange(milliseconds(5000)));
  // The same boards at the same ports, another chip: no device entry changes.
  Rewrite(HubWorld({1, 2}, 0x13));
  EXPECT_FALSE(watch_.WaitForChange(milliseconds(600)));
  // An announcement before the wait is kept for it: a wait of no time at
  // all takes it.
  Rewrite(HubWorld({2}));
  std::this_thread::sleep_for(milliseconds(kAnnouncedWithinMs));
  EXPECT_TRUE(watch_.WaitForChange(milliseconds(0)));
  EXPECT_FALSE(watch_.WaitForChange(milliseconds(0)));
}

#endif

}  // namespace
