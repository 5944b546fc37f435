// An I2C device addressed by number, as both the demo and qvtool do it: no
// register index, a one-byte index (Sub8), or, for device 0x88, the index as
// a 24-bit number, bits 16-23 the sub-address and bits 0-15 the descriptor's
// mode and count word (Sub16; the widths are not used then).
#pragma once

#include "property_device.h"

const ULONG kTwoPartI2cDevice = 0x88;

struct I2cTarget {
  ULONG device;
  bool hasIndex;
  ULONG index;
};

// `data` must hold 256 bytes: a descriptor's count is one byte.
bool ReadI2cTarget(CPropertyDevice *device, const I2cTarget &target, ULONG width, void *data);
// A write of width 5 without an index sends `leading` in the sub-address
// place and the value after it.
bool WriteI2cTarget(CPropertyDevice *device, const I2cTarget &target, ULONG width, ULONG leading,
                    void *data);
