// Harness for the device library's tests: a simulated world loaded from TOML
// text with a fresh trace file, COM initialised around each test, and a check
// that every COM object a test received has been released at its end.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "property_device.h"

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Closes `device`, then expects the stand-in's live COM objects back where
  // they were before the test.
  void TearDown() override;

  // Replaces the world; `toml` holds everything but the trace key.
  void LoadWorld(const std::string &toml);
  // The driver calls since the world was loaded or the trace cleared.
  std::vector<std::string> TraceLines() const;
  void ClearTrace();
  // Loads `toml` and binds `device`; fails the test when that does not work.
  void OpenWorld(const std::string &toml);

  CPropertyDevice device;

 private:
  std::string dir_;
  std::string tracePath_;
  long liveAtStart_ = 0;
};

// A world with one board "USB 6250 Video", chip 18, a blank 256-byte EEPROM
// and further I2C devices at 0x42 and 0x88 (ready) and 0x50 (not ready).
// `deviceKeys` go into the board's [[device]] table, `tables` (e.g.
// [[device.fault]]) after it.
std::string BoardWorld(const std::string &deviceKeys = "", const std::string &tables = "");
