// Apartment bookkeeping and object creation.
#include <dshow.h>

#include "device_enum.h"

namespace {

// Per thread, as COM apartments are.
thread_local unsigned t_initCount = 0;
thread_local bool t_apartment = false;  // the model of the first CoInitialize(Ex)

}  // namespace

HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  if (pvReserved) return E_INVALIDARG;
  bool apartment = (dwCoInit & COINIT_APARTMENTTHREADED) != 0;
  // The models are compared only while the count is above zero, so a thread that has fully
  // uninitialised may pick the other one. The refused call leaves the count alone and must not be
  // paired with CoUninitialize.
  if (t_initCount > 0 && apartment != t_apartment) return RPC_E_CHANGED_MODE;
  t_apartment = apartment;
  return t_initCount++ == 0 ? S_OK : S_FALSE;
}

HRESULT WINAPI CoInitialize(LPVOID pvReserved) {
  return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void WINAPI CoUninitialize(void) {
  // Without the guard a surplus call would wrap the unsigned count, and CoCreateInstance would
  // take the thread for initialised.
  if (t_initCount > 0) --t_initCount;
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext,
                                REFIID riid, LPVOID *ppv) {
  if (!ppv) return E_POINTER;
  *ppv = NULL;
  if (t_initCount == 0) return CO_E_NOTINITIALIZED;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  if (rclsid != CLSID_SystemDeviceEnum || (dwClsContext & CLSCTX_INPROC) == 0)
    return REGDB_E_CLASSNOTREG;
  return QvCreateSystemDeviceEnum(riid, ppv);
}
