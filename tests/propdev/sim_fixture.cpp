/*
 * Loads simulated boards from TOML text and gives each test its own temporary directory and trace
 * file, with COM started before the test and shut down after it.
 */
#include "sim_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "com_debug.h"
#include "sim_world.h"

std::string BoardWorld(const std::string &deviceKeys, const std::string &tables) {
  // deviceKeys has to come before [device.eeprom], because TOML gives a key to the last table
  // header above it.
  return R"(
[[device]]
name = "USB 6250 Video"
chip_id = 18
)" + deviceKeys +
         R"(
[device.eeprom]
size = 256
[[device.i2c]]
address = 0x42
format = 0x010101
[[device.i2c]]
address = 0x88
format = 0x040402
[[device.i2c]]
address = 0x50
ready = false
)" + tables;
}

void SimTest::SetUp() {
  char pattern[] = "/tmp/propdev_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  tracePath_ = dir_ + "/trace.log";
  CoInitialize(NULL);
  liveAtStart_ = QvLiveComObjects();
}

void SimTest::TearDown() {
  // Closing comes first: references the device still holds would count as leaks, and COM must
  // outlive them.
  device.Close();
  EXPECT_EQ(QvLiveComObjects(), liveAtStart_) << "COM objects leaked";
  CoUninitialize();
  std::string error;
  qvsim::LoadWorldText("", "(empty)", dir_, &error);  // lets go of the trace file
  std::filesystem::remove_all(dir_);
}

void SimTest::LoadWorld(const std::string &toml) {
  std::string error;
  ASSERT_TRUE(qvsim::LoadWorldText("trace = \"trace.log\"\n" + toml, "test world", dir_, &error))
      << error;
  ClearTrace();
}

std::vector<std::string> SimTest::TraceLines() const {
  std::vector<std::string> lines;
  std::ifstream in(tracePath_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void SimTest::ClearTrace() {
  std::ofstream(tracePath_, std::ios::trunc);
}

void SimTest::OpenWorld(const std::string &toml) {
  LoadWorld(toml);
  ASSERT_NE(device.Open(), nullptr) << "last result " << std::hex << device.GetLastResult();
  // Drops whatever binding traced, so a test's trace starts at its own first call.
  ClearTrace();
}
