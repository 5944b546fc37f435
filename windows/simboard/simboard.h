// The simulated board DLL's shared pieces: its class ids, its module count
// and the objects it creates.
#pragma once

#include <windows.h>

#include <objbase.h>

namespace qvsim {

// {3E8F1B52-7A64-4C09-9D2E-51B7A0C6F813}: the capture filter. One class
// serves every device of the world; the moniker's property bag says which
// (value kDeviceValue, the device's path: a board keeps it while others come
// and go).
inline const CLSID CLSID_QvSimBoardFilter = {
    0x3E8F1B52, 0x7A64, 0x4C09, {0x9D, 0x2E, 0x51, 0xB7, 0xA0, 0xC6, 0xF8, 0x13}};
inline const char kDeviceValue[] = "QvSimDevice";
inline const wchar_t kDeviceValueW[] = L"QvSimDevice";

// Server locks (IClassFactory::LockServer); live objects are counted by
// QvRefCounted.
void LockModule(bool lock);
HMODULE ThisModule();

HRESULT CreateCaptureFilter(REFIID riid, void **ppv);
HRESULT CreateBoardPage(REFIID riid, void **ppv);
HRESULT CreateClassFactory(HRESULT (*create)(REFIID, void **), REFIID riid, void **ppv);

}  // namespace qvsim
