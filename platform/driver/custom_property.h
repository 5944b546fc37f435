// The capture driver's side of ICustomProperty. The device library declares
// the same slots on its side; only the vtable layout is shared, so this copy
// lives in the driver's namespace.
#pragma once

#include <unknwn.h>

namespace qvsim {

// {5C1E7A90-4D2B-4F63-9A8E-2B7D3C6F1E04}
inline const GUID IID_ICustomProperty = {
    0x5C1E7A90, 0x4D2B, 0x4F63, {0x9A, 0x8E, 0x2B, 0x7D, 0x3C, 0x6F, 0x1E, 0x04}};

struct ICustomProperty : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;  // E_NOTIMPL
  virtual HRESULT STDMETHODCALLTYPE SetProperty(ULONG id, LPVOID data) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperty(ULONG id, LPVOID data) = 0;
};

}  // namespace qvsim
