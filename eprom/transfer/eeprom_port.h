// The board as the EEPROM transfer sees it: the configuration EEPROM at I2C
// device 0xA0 (one-byte sub-address, 4-byte words), the chip's identification
// and configuration words, and the pause the part needs between attempts.
//
// Contract for an implementation:
// - QueryEeprom selects device 0xA0 and asks whether it is ready: 0 ready,
//   21 present but not ready, anything else no such device or a failure.
// - ReadWord/WriteWord move exactly 4 bytes at a sub-address (0..252, a
//   multiple of 4) and return whether the driver reported success. A failed
//   read may have left anything in word.
// - ReadChipId/ReadChipConfig return false when the property cannot be read.
// - Pause waits 2 milliseconds.
// Nothing here shows anything to anybody: callers report.
#pragma once

#include <cstdint>

class EepromPort {
 public:
  virtual long QueryEeprom() = 0;
  virtual bool ReadWord(uint32_t subAddress, uint8_t *word) = 0;
  virtual bool WriteWord(uint32_t subAddress, const uint8_t *word) = 0;
  virtual bool ReadChipId(uint32_t *value) = 0;
  virtual bool ReadChipConfig(uint32_t *value) = 0;
  virtual void Pause() = 0;

 protected:
  ~EepromPort() = default;
};
