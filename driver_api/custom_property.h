// ICustomProperty: the capture driver's numbered-property interface, found on
// its DirectShow video capture filter. Every register, I2C, GPIO and status
// access of the board travels through SetProperty/GetProperty.
//
// Contract: `data` points to caller memory that SetProperty reads and
// GetProperty fills. A property is one 32-bit word, except PROP_REG_DATA and
// PROP_I2C_DATA, whose length is the byte count of the descriptor set just
// before (PROP_REG_INDEX / PROP_I2C_ADDRESS). A negative HRESULT is a failure;
// 0x80070001 means the board was unplugged.
//
// This is the one declaration of the interface, its id and its property ids:
// the programs' device library and the simulated board both use it, so a call
// through it is always a call on the type the object implements.
#pragma once

#include <windows.h>
#include <objbase.h>

// {5C1E7A90-4D2B-4F63-9A8E-2B7D3C6F1E04}
extern const IID IID_ICustomProperty;

struct ICustomProperty : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;  // a vtable slot the driver keeps; never called
  virtual HRESULT STDMETHODCALLTYPE SetProperty(ULONG id, LPVOID data) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperty(ULONG id, LPVOID data) = 0;
};

enum : ULONG {
  PROP_CHIP_CONFIG = 0x1000,        // get: chip configuration word
  PROP_REG_INDEX = 0x1005,          // set: register descriptor
  PROP_REG_DATA = 0x1006,           // get/set: register bytes
  PROP_I2C_ADDRESS = 0x1007,        // set: I2C descriptor
  PROP_I2C_DATA = 0x1008,           // get/set: I2C bytes
  PROP_I2C_DEVICE = 0x100B,         // set: selects an I2C device by bus address
  PROP_I2C_DEVICE_FORMAT = 0x1013,  // get: selected device's format word
  PROP_I2C_DEVICE_READY = 0x1014,   // get: nonzero when the selected device is ready
  PROP_STATUS_FLAG = 0x1019,        // get: status word
  PROP_I2C_FORMAT_SET = 0x101B,     // set: format word
  PROP_CHIP_ID = 0x101C,            // get: chip identification number
};
