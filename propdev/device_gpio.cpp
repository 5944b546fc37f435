// GPIO through chip registers 8 and 9, I2C device selection and the two
// status tests.
#include "property_device.h"

namespace {

const ULONG kGpioOutputRegister = 8;  // written; the mask bits must stay set
const ULONG kGpioInputRegister = 9;   // read back
const ULONG kEventRegister = 0x0C;
const BYTE kEventBit = 0x20;

bool MaskBitsSet(BYTE value, ULONG mask) {
  const BYTE maskByte = static_cast<BYTE>(mask & 0xFF);
  return (value & maskByte) == maskByte;
}

}  // namespace

LONG CPropertyDevice::ReadGpio(void *data) {
  if (m_pCustomProperty == nullptr) return ERROR_INVALID_HANDLE;
  BYTE outputs = 0;
  LONG code = ReadRegister(kGpioOutputRegister, 1, &outputs);
  if (code < 0) return code;
  if (!MaskBitsSet(outputs, m_gpioMask)) return ERROR_ACCESS_DENIED;
  return ReadRegister(kGpioInputRegister, 1, data);
}

bool CPropertyDevice::ReadGpioOk(void *data) {
  return StoreResult(ReadGpio(data));
}

// The mask is checked before the binding, so an unbound object still refuses a
// value that would clear a masked bit.
LONG CPropertyDevice::WriteGpio(void *data) {
  if (!MaskBitsSet(*static_cast<const BYTE *>(data), m_gpioMask)) return ERROR_ACCESS_DENIED;
  return WriteRegister(kGpioOutputRegister, 1, data);
}

bool CPropertyDevice::WriteGpioOk(void *data) {
  return StoreResult(WriteGpio(data));
}

LONG CPropertyDevice::SetGpioMask(ULONG mask) {
  m_gpioMask = mask;
  if (m_pCustomProperty == nullptr) return ERROR_INVALID_HANDLE;
  BYTE outputs = 0;
  LONG code = ReadRegister(kGpioOutputRegister, 1, &outputs);
  if (code < 0) return code;
  outputs |= static_cast<BYTE>(mask & 0xFF);
  return WriteRegister(kGpioOutputRegister, 1, &outputs);
}

// The device number goes to the driver as given: the bus address is not cut.
LONG CPropertyDevice::SelectI2cDevice(ULONG device) {
  if (m_pCustomProperty == nullptr) return ERROR_INVALID_HANDLE;
  return m_pCustomProperty->SetProperty(PROP_I2C_DEVICE, &device);
}

bool CPropertyDevice::SelectI2cDeviceOk(ULONG device) {
  return StoreResult(SelectI2cDevice(device));
}

LONG CPropertyDevice::GetI2cDeviceInfo(ULONG device, ULONG *format) {
  *format = 0;
  m_lastResult = SelectI2cDevice(device);
  if (m_pCustomProperty == nullptr || m_lastResult < 0) return m_lastResult;
  ULONG ready = 0;
  m_lastResult = m_pCustomProperty->GetProperty(PROP_I2C_DEVICE_READY, &ready);
  if (m_lastResult < 0) return m_lastResult;
  if (ready == 0) return ERROR_NOT_READY;  // the ready read's result stays stored
  m_lastResult = m_pCustomProperty->GetProperty(PROP_I2C_DEVICE_FORMAT, format);
  return m_lastResult;
}

bool CPropertyDevice::TestAndClearEventFlag() {
  if (m_pCustomProperty == nullptr) {
    m_lastResult = ERROR_INVALID_HANDLE;
    return false;
  }
  BYTE events = 0;
  m_lastResult = ReadRegister(kEventRegister, 1, &events);
  if (m_lastResult < 0 || (events & kEventBit) == 0) return false;
  events &= static_cast<BYTE>(~kEventBit);
  WriteRegister(kEventRegister, 1, &events);  // the flag was seen; the write's code does not matter
  return true;
}

bool CPropertyDevice::QueryStatusFlag() {
  if (m_pCustomProperty == nullptr) {
    m_lastResult = ERROR_INVALID_HANDLE;
    return false;
  }
  ULONG status = 0;
  m_lastResult = GetPropertyRaw(PROP_STATUS_FLAG, &status);
  return m_lastResult >= 0 && status != 0;
}
