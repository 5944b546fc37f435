// The simulated world as read from a world file (QV_SIM) or built in: the
// registry, the video input devices and the boards behind them. Plain data;
// the running state lives in Board and Simulation.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace qvsim {

struct RegistryValue {
  std::string name;
  uint32_t type;              // REG_SZ, REG_BINARY or REG_DWORD
  std::vector<uint8_t> data;  // as RegQueryValueExA returns it
};

struct RegistryKey {
  std::string path;  // below HKEY_LOCAL_MACHINE, backslash-separated
  std::vector<RegistryValue> values;
};

struct EepromDesc {
  bool present = false;  // false: nothing answers at 0xA0
  unsigned size = 256;   // 128 or 256
  std::string file;      // absolute; empty: kept in memory only
  bool ready = true;
  std::vector<uint8_t> content;  // `size` bytes, loaded from `file` or blank 0xFF
};

struct I2cDeviceDesc {
  uint8_t address = 0;
  uint32_t format = 0x010101;
  bool ready = true;
};

enum FaultCall { FaultAnyCall, FaultGet, FaultSet };

struct FaultDesc {
  FaultCall call = FaultAnyCall;
  bool anyProperty = true;
  uint32_t property = 0;
  bool anySubAddress = true;
  uint8_t subAddress = 0;
  uint64_t after = 0;  // matching calls that go through before the first failure
  uint64_t times = 1;
  int32_t result = (int32_t)0x80004005;  // E_FAIL
};

struct DeviceDesc {
  bool hasName = false;  // false: FriendlyName cannot be read
  std::string name;      // UTF-8
  std::string path;      // the moniker's DevicePath, UTF-8: the board's place on the bus
  bool bind = true;
  bool customProperty = true;
  uint32_t chipId = 18;
  uint32_t chipConfig = 0x10;
  uint64_t unplugAfter = 0;  // 0: never
  EepromDesc eeprom;
  std::vector<I2cDeviceDesc> i2c;
  std::vector<FaultDesc> faults;
};

struct WorldDesc {
  std::string source;     // the world file as named, or "(built-in world)"
  std::string tracePath;  // absolute; empty: no trace
  std::vector<RegistryKey> registry;
  std::vector<DeviceDesc> devices;
};

// Reads a world file's text. `source` names it in messages; relative paths in
// it are taken from `baseDir`. On failure returns false with one line
// "SOURCE:LINE: KEY: what is wrong" in *error.
bool ParseWorld(const std::string &text, const std::string &source, const std::string &baseDir,
                WorldDesc *world, std::string *error);

// Reads a world file from disk; relative paths are taken from its folder.
bool ReadWorldFile(const std::string &path, WorldDesc *world, std::string *error);
// The same without reading the EEPROM files (every content left empty): for
// those who follow a running world, whose boards own their files and save
// them at any moment (on Windows a file open for reading cannot be renamed
// over, nor one being renamed over opened).
bool ReadWorldLayout(const std::string &path, WorldDesc *world, std::string *error);

// The path of the board at `index` (0-based) in enumeration order when the
// world gives none: shaped like a Windows USB device path, one per position,
// so boards of one name are still told apart.
std::string DefaultDevicePath(size_t index);

// The world used when QV_SIM is unset: one "USB 6250 Video" board with chip 18,
// configuration 0x10 and a blank 256-byte EEPROM kept in
// ${XDG_STATE_HOME:-$HOME/.local/state}/qv/eeprom.bin.
bool BuiltInWorld(WorldDesc *world, std::string *error);

}  // namespace qvsim
