/*
 * Forwards each transfer step to a CPropertyDevice that it borrows and never deletes, and answers
 * with failure when the pointer is null. Nothing is retried or reported here; that is left to the
 * transfer code calling it.
 */
#include "device_port.h"

#include <windows.h>
#include <mmsystem.h>

#include "eeprom_transfer.h"
#include "property_device.h"

namespace {

// Neither 0 (ready) nor 21 (not ready), so CheckEepromDevice reports the device as not detected.
constexpr long kNoInterface = 6;  // what an unbound device answers
constexpr UINT kTimerMs = 1;
constexpr DWORD kPauseMs = 2;  // lets the part finish its internal cycle

bool ReadProperty(CPropertyDevice *device, ULONG id, uint32_t *value) {
  ULONG v = 0;
  // On failure *value stays untouched, so callers must set their own fallback, as DetectEeprom
  // does with 0.
  if (device == nullptr || !device->GetPropertyOk(id, &v)) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

DevicePort::DevicePort(CPropertyDevice *device) : device_(device) {
  timeBeginPeriod(kTimerMs);
}

DevicePort::~DevicePort() {
  // Windows needs each timeBeginPeriod matched by a timeEndPeriod with the same period.
  timeEndPeriod(kTimerMs);
}

long DevicePort::QueryEeprom() {
  ULONG format = 0;
  return device_ != nullptr ? device_->GetI2cDeviceInfo(kEepromAddress, &format) : kNoInterface;
}

bool DevicePort::ReadWord(uint32_t subAddress, uint8_t *word) {
  return device_ != nullptr &&
         device_->ReadI2cSub8Ok(kEepromAddress, subAddress, kEepromWordBytes, word);
}

bool DevicePort::WriteWord(uint32_t subAddress, const uint8_t *word) {
  // The device library takes a writable buffer for both directions.
  uint8_t copy[kEepromWordBytes] = {word[0], word[1], word[2], word[3]};
  return device_ != nullptr &&
         device_->WriteI2cSub8Ok(kEepromAddress, subAddress, kEepromWordBytes, copy);
}

bool DevicePort::ReadChipId(uint32_t *value) {
  return ReadProperty(device_, PROP_CHIP_ID, value);
}

bool DevicePort::ReadChipConfig(uint32_t *value) {
  return ReadProperty(device_, PROP_CHIP_CONFIG, value);
}

void DevicePort::Pause() {
  Sleep(kPauseMs);
}
