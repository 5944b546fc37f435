// The EEPROM port on the program's device object: device 0xA0 through the I2C
// operations of CPropertyDevice, the chip's words through its properties, and
// Sleep for the pauses. While a DevicePort lives, the process asks for a 1 ms
// system timer, so that a 2 ms pause lasts 2 ms on Windows and not a whole
// default timer tick (about 15.6 ms); make one per transfer.
#pragma once

#include "eeprom_port.h"

class CPropertyDevice;

class DevicePort final : public EepromPort {
 public:
  // device may be null: the EEPROM then answers as not detected and no
  // property can be read.
  explicit DevicePort(CPropertyDevice *device);
  ~DevicePort();
  DevicePort(const DevicePort &) = delete;
  DevicePort &operator=(const DevicePort &) = delete;

  long QueryEeprom() override;
  bool ReadWord(uint32_t subAddress, uint8_t *word) override;
  bool WriteWord(uint32_t subAddress, const uint8_t *word) override;
  bool ReadChipId(uint32_t *value) override;
  bool ReadChipConfig(uint32_t *value) override;
  void Pause() override;

 private:
  CPropertyDevice *device_;
};
