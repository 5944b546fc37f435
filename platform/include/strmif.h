// DirectShow's device enumerator and filter interfaces, as far as finding and
// binding a capture filter uses them.
//
// Approximation: IBaseFilter declares no slots beyond IUnknown; Windows puts
// IPersist, IMediaFilter and the pin operations there. Nothing here calls them.
#pragma once

#include "objbase.h"

DEFINE_GUID(IID_ICreateDevEnum, 0x29840822, 0x5B84, 0x11D0, 0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11,
            0xCE, 0x86);
DEFINE_GUID(IID_IBaseFilter, 0x56A86895, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7,
            0x70);

struct ICreateDevEnum : public IUnknown {
  // S_FALSE and *ppEnumMoniker NULL when the category holds no device.
  virtual HRESULT STDMETHODCALLTYPE CreateClassEnumerator(REFCLSID clsidDeviceClass,
                                                          IEnumMoniker **ppEnumMoniker,
                                                          DWORD dwFlags) = 0;
};

struct IBaseFilter : public IUnknown {};
