/*
 * Maps a target to the matching CPropertyDevice transfer, for reads and writes alike: plain
 * without an index, Sub16 for kTwoPartI2cDevice, Sub8 otherwise.
 */
#include "i2c_access.h"

bool ReadI2cTarget(CPropertyDevice *device, const I2cTarget &target, ULONG width, void *data) {
  if (!target.hasIndex) return device->ReadI2cOk(target.device, width, data);
  // The callee cuts the arguments: index 0x123404 gives sub-address 0x12 and word16 0x3404, whose
  // low byte makes the count 4.
  if (target.device == kTwoPartI2cDevice)
    return device->ReadI2cSub16Ok(target.device, target.index >> 16, target.index, data);
  return device->ReadI2cSub8Ok(target.device, target.index, width, data);
}

bool WriteI2cTarget(CPropertyDevice *device, const I2cTarget &target, ULONG width, ULONG leading,
                    void *data) {
  if (!target.hasIndex && width == 5) return device->WriteI2cSub8Ok(target.device, leading, 5, data);
  if (!target.hasIndex) return device->WriteI2cOk(target.device, width, data);
  if (target.device == kTwoPartI2cDevice)
    return device->WriteI2cSub16Ok(target.device, target.index >> 16, target.index, data);
  return device->WriteI2cSub8Ok(target.device, target.index, width, data);
}
