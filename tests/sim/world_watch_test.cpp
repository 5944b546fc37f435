// The world file watched while the program runs: a new version changes the
// machine (boards plugged in and pulled, the registry), a bad one changes
// nothing and is said once, and the boards stay usable from many threads
// while the world changes under them.
#include <gtest/gtest.h>

#include <stdio.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sim_temp_dir.h"
#include "sim_world.h"

namespace qvsim {
namespace {

const auto kPastLook = std::chrono::milliseconds(kWorldLookMs + 10);

std::string Port(int port, const std::string &eeprom = "") {
  return "[[device]]\nname = \"Port " + std::to_string(port) + "\"\npath = \"port" +
         std::to_string(port) + "\"\nchip_id = " + std::to_string(port) +
         "\n[device.eeprom]\nfile = \"" +
         (eeprom.empty() ? "port" + std::to_string(port) + ".bin" : eeprom) + "\"\n";
}

class WorldWatch : public testing::Test {
 protected:
  void TearDown() override { ResetWorld(); }

  // A new version renamed over the world file, as demos and tests do it.
  void Rewrite(const std::string &text) {
    dir_.Write("world.next", text);
    ASSERT_EQ(0, rename(dir_.File("world.next").c_str(), dir_.File("world.toml").c_str()));
  }
  void Start(const std::string &text) {
    Rewrite(text);
    std::string error;
    ASSERT_TRUE(LoadWorldFile(dir_.File("world.toml"), &error)) << error;
  }
  // The version takes effect at the first look after the interval.
  std::shared_ptr<Simulation> After(const std::string &text) {
    Rewrite(text);
    std::this_thread::sleep_for(kPastLook);
    return CurrentWorld();
  }
  static std::vector<std::string> Paths(const Simulation &world) {
    std::vector<std::string> paths;
    for (const auto &d : world.devices()) paths.push_back(d->desc.path);
    return paths;
  }

  SimTempDir dir_;
};

TEST_F(WorldWatch, BoardsThatStayKeepTheirStateOthersComeAndGo) {
  Start("trace = \"trace.log\"\n" + Port(1) + Port(2) + Port(3));
  std::shared_ptr<Board> one = DeviceBoard(0), two = DeviceBoard(1), three = DeviceBoard(2);
  one->SetRegister(0x20, 0x5A);

  std::shared_ptr<Simulation> world = After(Port(3) + Port(4) + Port(1));
  EXPECT_EQ((std::vector<std::string>{"port3", "port4", "port1"}), Paths(*world));
  EXPECT_EQ(three, world->devices()[0]->board);
  EXPECT_EQ(one, world->devices()[2]->board);
  EXPECT_EQ(0x5A, one->Register(0x20));
  EXPECT_EQ(nullptr, world->Find("port2"));
  EXPECT_TRUE(two->pulled());
  EXPECT_FALSE(one->pulled());
  uint32_t chip = 0;
  EXPECT_EQ(kResultUnplugged, two->Call(false, PROP_CHIP_ID, &chip));
  EXPECT_EQ(0, world->devices()[1]->board->Call(false, PROP_CHIP_ID, &chip));
  EXPECT_EQ(4u, chip);

  // The trace stays the first version's; a new board takes the next number.
  const std::vector<std::string> lines = dir_.Lines("trace.log");
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("[2] get 0x101c -> 0x80070001", lines[0]);
  EXPECT_EQ("[4] get 0x101c -> 0x00000000 04000000", lines[1]);
}

// Another EEPROM file at a port is another board there; a board pulled
// and plugged in again is a new board, with what its file holds.
TEST_F(WorldWatch, AnotherPartAtAPortIsAnotherBoard) {
  Start(Port(1) + Port(2));
  std::shared_ptr<Board> first = DeviceBoard(1);
  first->SetRegister(0x20, 0x11);
  std::shared_ptr<Simulation> world = After(Port(1) + Port(2, "other.bin"));
  EXPECT_TRUE(first->pulled());
  EXPECT_NE(first, world->devices()[1]->board);
  EXPECT_EQ(0, world->devices()[1]->board->Register(0x20));

  dir_.WriteBytes("back.bin", std::vector<uint8_t>(256, 0x42));
  world = After(Port(1));
  world = After(Port(1) + Port(2, "back.bin"));
  EXPECT_EQ(std::vector<uint8_t>(256, 0x42), world->devices()[1]->board->Eeprom());
}

TEST_F(WorldWatch, RegistryFollowsTheFile) {
  Start("[registry.\"Soft\\\\Key\"]\nDSName = \"old\"\n");
  std::shared_ptr<Simulation> world = After("[registry.\"Soft\\\\Key\"]\nDSName = \"new\"\n");
  ASSERT_EQ(1u, world->desc().registry.size());
  EXPECT_EQ(std::vector<uint8_t>({'n', 'e', 'w', 0}), world->desc().registry[0].values[0].data);
}

// A bad version leaves the machine as it was and is said once; the next good
// version is taken.
TEST_F(WorldWatch, BadVersionChangesNothingAndIsSaidOnce) {
  Start(Port(1));
  std::shared_ptr<Board> one = DeviceBoard(0);
  testing::internal::CaptureStderr();
  std::shared_ptr<Simulation> world = After(Port(2) + "[[device]]\nname = 7\n");
  std::this_thread::sleep_for(kPastLook);
  CurrentWorld();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ((std::vector<std::string>{"port1"}), Paths(*CurrentWorld()));
  EXPECT_FALSE(one->pulled());
  EXPECT_NE(std::string::npos, said.find("world.toml:")) << said;
  EXPECT_EQ(said.find("qv: the simulated machine stays as it was"),
            said.rfind("qv: the simulated machine stays as it was"))
      << said;
  world = After(Port(2));
  EXPECT_EQ((std::vector<std::string>{"port2"}), Paths(*world));
  EXPECT_TRUE(one->pulled());
}

// Nothing is looked at before the interval has passed: the calls between
// two looks cost a clock read, not a look at the file.
TEST_F(WorldWatch, NoLookBeforeTheInterval) {
  const auto started = std::chrono::steady_clock::now();
  Start(Port(1));
  Rewrite(Port(2));
  const std::vector<std::string> early = Paths(*CurrentWorld());
  if (std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(kWorldLookMs))
    GTEST_SKIP() << "the machine was too slow to tell";
  EXPECT_EQ((std::vector<std::string>{"port1"}), early);
  std::this_thread::sleep_for(kPastLook);
  EXPECT_EQ((std::vector<std::string>{"port2"}), Paths(*CurrentWorld()));
}

// Workers call their boards (each call looking at the world, as the filters
// do) while the world changes under them: the boards that stay keep
// answering, a pulled one fails from then on (ThreadSanitizer's case).
TEST_F(WorldWatch, WorkersCallWhileTheWorldChanges) {
  Start(Port(1) + Port(2) + Port(3) + Port(4));
  std::vector<std::shared_ptr<Board>> boards;
  for (size_t i = 0; i < 4; ++i) boards.push_back(DeviceBoard(i));
  std::atomic<bool> stop{false};
  std::vector<int> failures(4, 0), afterFailure(4, 0);
  std::vector<std::thread> workers;
  for (size_t b = 0; b < 4; ++b) {
    workers.emplace_back([&, b] {
      bool failed = false;
      while (!stop.load()) {
        WatchWorld();
        uint32_t chip = 0;
        const int32_t result = boards[b]->Call(false, PROP_CHIP_ID, &chip);
        if (result != 0) {
          ++failures[b];
          failed = true;
        } else if (failed) {
          ++afterFailure[b];
        }
        CurrentWorld()->devices();
      }
    });
  }
  const std::string kept = Port(1) + Port(3) + Port(4);
  for (int round = 0; round < 4; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Rewrite(round % 2 ? kept + Port(5 + round) : kept);
  }
  std::this_thread::sleep_for(kPastLook * 2);
  stop = true;
  for (std::thread &w : workers) w.join();
  EXPECT_EQ(0, failures[0]);
  EXPECT_GT(failures[1], 0);
  EXPECT_EQ(0, afterFailure[1]) << "a pulled board answered again";
  EXPECT_EQ(0, failures[2]);
  EXPECT_EQ(0, failures[3]);
  EXPECT_EQ((std::vector<std::string>{"port1", "port3", "port4", "port8"}), Paths(*CurrentWorld()));
}

}  // namespace
}  // namespace qvsim
