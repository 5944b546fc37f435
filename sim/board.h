// One simulated board behind a capture filter: the chip with its 256
// registers, GPIO, status, and the I2C bus with the configuration EEPROM at
// 0xA0 and further devices. Every ICustomProperty call lands in Call(), which
// answers it, counts it and writes its trace line.
//
// What the driver answers (the same for every filter bound to this board):
//   0x1000 get  chip configuration word        0x101C get  chip number
//   0x1005 set  register descriptor: byte 0 count, byte 1 first register
//   0x1006 get/set  count registers, wrapping from 0xFF to 0x00. Register 9
//               reads the GPIO outputs of register 8 looped back to the pins;
//               writes to it are ignored. Bit 0x20 of register 0x0C is the
//               event flag; all other registers are plain storage, 0 at start.
//   0x1019 get  status: 1 while the event flag is set, else 0
//   0x100B set  selects an I2C device by its 8-bit address (a value above 0xFF
//               selects nothing)
//   0x1014 get  selected device ready: 1 or 0     0x1013 get  its format word
//   0x101B set  the selected device's format word
//   0x1007 set  I2C descriptor: byte 0 count, byte 1 sub-address, byte 2
//               device, byte 3 mode: 0 plain (the device's address pointer),
//               1 Sub8 (pointer = byte 1), anything else Sub16 (pointer = byte 1
//               << 8 | byte 3, taken modulo the device's size)
//   0x1008 get/set  count bytes at the pointer, which advances and wraps within
//               the device. An EEPROM write that changes its content is saved
//               to its file at once.
// Data calls move exactly the descriptor's count of caller bytes, never more.
// The EEPROM answers format 0x040401 (one-byte sub-address, 4-byte words);
// other devices hold 256 bytes, 0 at start.
//
// Failures, in this order of precedence, each with no effect:
//   0x80070001 every call after `unplug_after` calls, and every call once the
//     board is pulled (its device left the world file)
//   a world fault's result while it has times left (first matching fault wins;
//     sub_address matches byte 1 of the descriptor of a Sub8/Sub16 data call)
//   E_INVALIDARG an unknown property; E_NOTIMPL the wrong direction
//   E_POINTER a NULL data pointer where bytes would move
//   0x8007048F (ERROR_DEVICE_NOT_CONNECTED) nothing at the selected or
//     addressed I2C address: ready, format, format set and transfers
//   0x80070015 (ERROR_NOT_READY) a transfer to a device that is not ready
//   0x8007001D (ERROR_WRITE_FAULT) the EEPROM file could not be saved (the
//     part itself holds the new bytes)
// The trace line shows the bytes a set carried whatever its result, and the
// bytes a get returned only when it succeeded (a failed get returned none).
#pragma once

#include <stdint.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "world.h"

namespace qvsim {

class Trace;

// The trace tag of the board this thread called last: a program's Sleep
// belongs to the board its thread is working on. Empty before any call.
std::string ThreadBoardTag();

enum PropertyId : uint32_t {
  PROP_CHIP_CONFIG = 0x1000,
  PROP_REG_INDEX = 0x1005,
  PROP_REG_DATA = 0x1006,
  PROP_I2C_ADDRESS = 0x1007,
  PROP_I2C_DATA = 0x1008,
  PROP_I2C_DEVICE = 0x100B,
  PROP_I2C_DEVICE_FORMAT = 0x1013,
  PROP_I2C_DEVICE_READY = 0x1014,
  PROP_STATUS_FLAG = 0x1019,
  PROP_I2C_FORMAT_SET = 0x101B,
  PROP_CHIP_ID = 0x101C,
};

const int32_t kResultUnplugged = (int32_t)0x80070001;
const int32_t kResultNoDevice = (int32_t)0x8007048F;
const int32_t kResultNotReady = (int32_t)0x80070015;
const int32_t kResultWriteFault = (int32_t)0x8007001D;
const uint32_t kEepromFormat = 0x040401;
const uint8_t kEepromAddress = 0xA0;

// What the driver's property page shows.
struct BoardSummary {
  uint32_t chipId;
  uint32_t chipConfig;
  unsigned eepromSize;  // 0: no EEPROM
  uint8_t gpioOutputs;  // register 8
  uint8_t gpioPins;     // register 9
};

class Board {
 public:
  // `tag` begins each of this board's trace lines: in a world of several
  // boards it tells whose call a line records ("[2] "); empty for a lone one.
  Board(const DeviceDesc &desc, std::shared_ptr<Trace> trace, std::string tag = std::string());

  // ICustomProperty::GetProperty (set false) and SetProperty (set true).
  int32_t Call(bool set, uint32_t id, void *data);

  // The board leaves the machine: from now on every call fails as an
  // unplugged board's does. For good: a board plugged in again is a new one.
  void Pull();
  bool pulled() const;

  BoardSummary Summary() const;
  uint64_t calls() const;
  std::vector<uint8_t> Eeprom() const;    // empty without an EEPROM
  uint8_t Register(uint8_t index) const;  // as a register read returns it
  void SetRegister(uint8_t index, uint8_t value);
  // A device's bytes and format word; false when nothing is at `address`.
  bool I2cMemory(uint8_t address, std::vector<uint8_t> *memory) const;
  bool I2cFormat(uint8_t address, uint32_t *format) const;

 private:
  struct I2cDevice {
    uint8_t address;
    bool ready;
    bool eeprom;
    uint32_t format;
    std::vector<uint8_t> memory;
    size_t pointer = 0;
  };

  size_t Width(uint32_t id) const;
  bool TakeFault(bool set, uint32_t id, int32_t *result);
  int32_t Execute(bool set, uint32_t id, uint8_t *data, bool *filled);
  int32_t Transfer(bool set, uint8_t *data);
  I2cDevice *Find(uint32_t address);
  const I2cDevice *Find(uint32_t address) const;
  uint8_t ReadRegister(uint8_t index) const;

  mutable std::mutex mutex_;  // guards everything below but the constants
  std::shared_ptr<Trace> trace_;
  const std::string tag_;
  uint32_t chipId_;
  uint32_t chipConfig_;
  uint64_t unplugAfter_;
  std::string eepromFile_;
  std::string lastSaveFault_;  // why the last save failed; empty after a good one
  std::vector<FaultDesc> faults_;  // times counts down as faults fire
  std::vector<I2cDevice> i2c_;     // the EEPROM first when fitted
  std::array<uint8_t, 256> registers_{};
  uint32_t regDescriptor_ = 0;
  uint32_t i2cDescriptor_ = 0;
  uint32_t selected_ = 0;
  uint64_t calls_ = 0;
  bool pulled_ = false;
};

}  // namespace qvsim
