// Plain property access and the register and I2C transfers.
#include "property_device.h"
#include "transfer_descriptor.h"

namespace {

// Selects only the data step of Transfer; the descriptor is written with SetProperty in both
// directions.
enum Direction { kRead, kWrite };

// Descriptor, then data. The pair must not be split by another call on the
// interface; the caller's single thread guarantees that. On failure the
// descriptor is reset to 0 so that the driver drops the half-done transfer.
LONG Transfer(ICustomProperty *bound, LONG &lastResult, ULONG descriptorId, DWORD descriptor,
              ULONG dataId, Direction direction, void *data) {
  // Returns before lastResult is touched, so an unbound call leaves the stored result of the
  // previous one. The Ok forms pass the returned code on to StoreResult.
  if (bound == nullptr) return ERROR_INVALID_HANDLE;
  lastResult = bound->SetProperty(descriptorId, &descriptor);
  // When the descriptor is refused the data step is skipped, so a read leaves the caller's buffer
  // untouched.
  if (SUCCEEDED(lastResult))
    lastResult =
        direction == kRead ? bound->GetProperty(dataId, data) : bound->SetProperty(dataId, data);
  if (FAILED(lastResult)) {
    DWORD reset = 0;
    bound->SetProperty(descriptorId, &reset);  // best effort: the failure stays the result
  }
  return lastResult;
}

}  // namespace

// Does not write m_lastResult; callers that want the code kept store it themselves, as
// QueryStatusFlag does. ERROR_INVALID_HANDLE is a positive Win32 code, so a test for a negative
// result does not catch an unbound object.
LONG CPropertyDevice::GetPropertyRaw(ULONG id, void *data) {
  if (m_pCustomProperty == nullptr) return ERROR_INVALID_HANDLE;
  return m_pCustomProperty->GetProperty(id, data);
}

bool CPropertyDevice::GetPropertyOk(ULONG id, void *data) {
  return StoreResult(GetPropertyRaw(id, data));
}

// A single SetProperty call with no descriptor before it, so a failure here has nothing to reset.
LONG CPropertyDevice::SetPropertyRaw(ULONG id, void *data) {
  if (m_pCustomProperty == nullptr) return ERROR_INVALID_HANDLE;
  return m_pCustomProperty->SetProperty(id, data);
}

bool CPropertyDevice::SetPropertyOk(ULONG id, void *data) {
  return StoreResult(SetPropertyRaw(id, data));
}

// Transfer takes m_lastResult by reference, so on a bound object even this plain form updates it.
// GetProperty is given no buffer size: `count` in the descriptor is the only length passed on, and
// `data` must have room for it. The GPIO code, for example, passes 1 with a single BYTE.
LONG CPropertyDevice::ReadRegister(ULONG reg, ULONG count, void *data) {
  return Transfer(m_pCustomProperty, m_lastResult, PROP_REG_INDEX,
                  PackRegisterDescriptor(reg, count), PROP_REG_DATA, kRead, data);
}

bool CPropertyDevice::ReadRegisterOk(ULONG reg, ULONG count, void *data) {
  return StoreResult(ReadRegister(reg, count, data));
}

// Uses the same descriptor and data properties as ReadRegister; only the direction differs. A read
// and a write must therefore not overlap, as each would replace the other's descriptor.
LONG CPropertyDevice::WriteRegister(ULONG reg, ULONG count, void *data) {
  return Transfer(m_pCustomProperty, m_lastResult, PROP_REG_INDEX,
                  PackRegisterDescriptor(reg, count), PROP_REG_DATA, kWrite, data);
}

bool CPropertyDevice::WriteRegisterOk(ULONG reg, ULONG count, void *data) {
  return StoreResult(WriteRegister(reg, count, data));
}

// The sub-address argument is 0 and kI2cNoSubAddress marks it as absent. The device goes into the
// descriptor here, apart from the one set by SelectI2cDevice.
LONG CPropertyDevice::ReadI2c(ULONG device, ULONG count, void *data) {
  return Transfer(m_pCustomProperty, m_lastResult, PROP_I2C_ADDRESS,
                  PackI2cDescriptor(device, 0, count, kI2cNoSubAddress), PROP_I2C_DATA, kRead,
                  data);
}

bool CPropertyDevice::ReadI2cOk(ULONG device, ULONG count, void *data) {
  return StoreResult(ReadI2c(device, count, data));
}

LONG CPropertyDevice::WriteI2c(ULONG device, ULONG count, void *data) {
  return Transfer(m_pCustomProperty, m_lastResult, PROP_I2C_ADDRESS,
                  PackI2cDescriptor(device, 0, count, kI2cNoSubAddress), PROP_I2C_DATA, kWrite,
                  data);
}

bool CPropertyDevice::WriteI2cOk(ULONG device, ULONG count, void *data) {
  return StoreResult(WriteI2c(device, count, data));
}

// Differs from ReadI2c only in the descriptor, which carries the caller's sub-address and
// kI2cSubAddress8.
LONG CPropertyDevice::ReadI2cSub8(ULONG device, ULONG subAddress, ULONG count, void *data) {
  return Transfer(m_pCustomProperty, m_lastResult, PROP_I2C_ADDRESS,
                  PackI2cDescriptor(device, subAddress, count, kI2cSubAddress8), PROP_I2C_DATA,
                  kRead, data);
}

bool CPropertyDevice::ReadI2cSub8Ok(ULONG device, ULONG subAddress, ULONG count, void *data) {
  return StoreResult(ReadI2cSub8(device, subAddress, count, data));
}

LONG CPropertyDevice::WriteI2cSub8(ULONG device, ULONG subAddress, ULONG count, void *data) {
  return Transfer(m_pCustomProperty, m_lastResult, PROP_I2C_ADDRESS,
                  PackI2cDescriptor(device, subAddress, count, kI2cSubAddress8), PROP_I2C_DATA,
                  kWrite, data);
}

bool CPropertyDevice::WriteI2cSub8Ok(ULONG device, ULONG subAddress, ULONG count, void *data) {
  return StoreResult(WriteI2cSub8(device, subAddress, count, data));
}

// `word16` fills two arguments of the descriptor: whole as the count and shifted right by 8 in the
// place where the other transfers pass a kI2c sub-address constant. With 0x0210 these are 0x0210
// and 0x02, so a caller must set the upper bits as well as the count.
LONG CPropertyDevice::ReadI2cSub16(ULONG device, ULONG subAddress, ULONG word16, void *data) {
  return Transfer(m_pCustomProperty, m_lastResult, PROP_I2C_ADDRESS,
                  PackI2cDescriptor(device, subAddress, word16, word16 >> 8), PROP_I2C_DATA, kRead,
                  data);
}

bool CPropertyDevice::ReadI2cSub16Ok(ULONG device, ULONG subAddress, ULONG word16, void *data) {
  return StoreResult(ReadI2cSub16(device, subAddress, word16, data));
}

// Takes `word16` in the same form as ReadI2cSub16, so one value serves for writing a block and
// reading it back.
LONG CPropertyDevice::WriteI2cSub16(ULONG device, ULONG subAddress, ULONG word16, void *data) {
  return Transfer(m_pCustomProperty, m_lastResult, PROP_I2C_ADDRESS,
                  PackI2cDescriptor(device, subAddress, word16, word16 >> 8), PROP_I2C_DATA, kWrite,
                  data);
}

bool CPropertyDevice::WriteI2cSub16Ok(ULONG device, ULONG subAddress, ULONG word16, void *data) {
  return StoreResult(WriteI2cSub16(device, subAddress, word16, data));
}
