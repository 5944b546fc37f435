// CPropertyDevice: the one object through which a program reaches the board.
// It finds the capture driver's filter among the video input devices, binds
// ICustomProperty on it and performs every register, I2C, GPIO and status
// operation through that interface.
//
// Contract:
// - All calls are synchronous on the thread that initialised COM.
// - Result codes are 32-bit: not negative is success, negative is the failing
//   HRESULT; the library's own codes are ERROR_INVALID_HANDLE (6, no
//   interface bound), ERROR_ACCESS_DENIED (5, GPIO access refused by the mask)
//   and ERROR_NOT_READY (21, I2C device not ready).
// - Each `...Ok` form stores its raw form's code as the last result and returns
//   true when that code is not negative (so 5, 6 and 21 count as true; read
//   GetLastResult() to tell them from success).
// - Transfer buffers must hold at least the byte count; every register, count,
//   device and sub-address argument is cut to its low byte, `word16` to 16 bits.
// - The destructor releases nothing: call Close() before deleting the object.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <dshow.h>

#include "custom_property.h"

struct CaptureDeviceName {
  char text[260];  // ANSI code page, terminated
  char path[260];  // the moniker's DevicePath, the same way; empty when it has none
};

class CPropertyDevice {
 public:
  CPropertyDevice();   // unbound, mask 0, last result 0
  ~CPropertyDevice();  // does nothing; Close() releases

  // Binding. Open() binds the filter named by the registry ("DSName"), else
  // "USB 6250 Video", else the first of the known names; the search results
  // are kept as the last result.
  ICustomProperty *Open();
  ICustomProperty *OpenByName(const char *name);
  // The first video input device whose friendly name begins with `name`
  // (case-sensitive); the caller owns the returned reference.
  IBaseFilter *FindCaptureFilterByName(const char *name);
  IBaseFilter *FindKnownCaptureFilter();
  IBaseFilter *FindCaptureFilter();
  // The video input devices in enumeration order, for the command-line tool,
  // which reaches every attached board: names[i] is device i's friendly name
  // (empty when it cannot be read; at most 259 bytes) and names[i].path its
  // device path, which tells boards of one name apart. Returns how many
  // devices there are; at most `cap` names are filled in.
  size_t ListCaptureDevices(CaptureDeviceName *names, size_t cap);
  // Binds device `index` of that order, as OpenByName binds a found filter.
  ICustomProperty *OpenAt(size_t index);
  // That order's index of the device the last search found (the one Open,
  // OpenByName or OpenAt bound or tried to bind), or (size_t)-1 when none:
  // so the tool can name the board it actually works on.
  size_t FoundDeviceIndex() const;
  // Whether the device can be bound now; the current binding stays as it is.
  bool IsPresentByName(const char *name);
  bool IsPresent();
  // Runs the driver's own property pages modally, owned by `owner`.
  void ShowPropertyPagesByName(HWND owner, const char *name);
  void ShowPropertyPages(HWND owner);
  void Close();
  LONG GetLastResult() const;

  // Binds `filter`'s ICustomProperty (the caller keeps its reference).
  ICustomProperty *BindFilter(IBaseFilter *filter);

  // Plain property access: the driver's result, nothing stored.
  LONG GetPropertyRaw(ULONG id, void *data);
  bool GetPropertyOk(ULONG id, void *data);
  LONG SetPropertyRaw(ULONG id, void *data);
  bool SetPropertyOk(ULONG id, void *data);

  // Transfers: a descriptor, then the data property. A failure in either step
  // resets the descriptor to 0 and is returned.
  LONG ReadRegister(ULONG reg, ULONG count, void *data);
  bool ReadRegisterOk(ULONG reg, ULONG count, void *data);
  LONG WriteRegister(ULONG reg, ULONG count, void *data);
  bool WriteRegisterOk(ULONG reg, ULONG count, void *data);
  LONG ReadI2c(ULONG device, ULONG count, void *data);
  bool ReadI2cOk(ULONG device, ULONG count, void *data);
  LONG WriteI2c(ULONG device, ULONG count, void *data);
  bool WriteI2cOk(ULONG device, ULONG count, void *data);
  LONG ReadI2cSub8(ULONG device, ULONG subAddress, ULONG count, void *data);
  bool ReadI2cSub8Ok(ULONG device, ULONG subAddress, ULONG count, void *data);
  LONG WriteI2cSub8(ULONG device, ULONG subAddress, ULONG count, void *data);
  bool WriteI2cSub8Ok(ULONG device, ULONG subAddress, ULONG count, void *data);
  // Sub16: the caller supplies the descriptor's byte 3 and byte 0 as the high
  // and low byte of `word16`.
  LONG ReadI2cSub16(ULONG device, ULONG subAddress, ULONG word16, void *data);
  bool ReadI2cSub16Ok(ULONG device, ULONG subAddress, ULONG word16, void *data);
  LONG WriteI2cSub16(ULONG device, ULONG subAddress, ULONG word16, void *data);
  bool WriteI2cSub16Ok(ULONG device, ULONG subAddress, ULONG word16, void *data);

  // GPIO: register 8 holds the outputs, whose mask bits must stay set;
  // register 9 is read back. One byte at `data`.
  LONG ReadGpio(void *data);
  bool ReadGpioOk(void *data);
  LONG WriteGpio(void *data);
  bool WriteGpioOk(void *data);

  LONG SelectI2cDevice(ULONG device);
  bool SelectI2cDeviceOk(ULONG device);
  // Remembers the mask and sets its bits in register 8.
  LONG SetGpioMask(ULONG mask);
  // Selects `device`, checks it is ready (else 21) and reads its format word;
  // `*format` is 0 unless the read succeeds.
  LONG GetI2cDeviceInfo(ULONG device, ULONG *format);
  // True when bit 0x20 of register 0x0C was set; clears it.
  bool TestAndClearEventFlag();
  // True when PROP_STATUS_FLAG is nonzero.
  bool QueryStatusFlag();

 private:
  // The Ok forms: keeps `result` as the last result; true when not negative.
  bool StoreResult(LONG result) {
    m_lastResult = result;
    return result >= 0;
  }

  ICustomProperty *m_pCustomProperty;
  ULONG m_gpioMask;
  LONG m_lastResult;
  size_t m_foundIndex;
};
