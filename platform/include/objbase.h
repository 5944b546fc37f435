// The COM runtime: apartment initialisation, object creation, task memory,
// and the basic interfaces. Implemented in platform/com.
//
// Approximation: the only creatable class is CLSID_SystemDeviceEnum.
#pragma once

#include "windef.h"
#include "unknwn.h"
#include "oleauto.h"
#include "objidl.h"

#ifndef CO_E_NOTINITIALIZED
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#endif
#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#endif
#ifndef CLASS_E_NOAGGREGATION
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#endif
#ifndef MK_E_SYNTAX
#define MK_E_SYNTAX ((HRESULT)0x800401E4L)
#endif
#ifndef MK_E_NOOBJECT
#define MK_E_NOOBJECT ((HRESULT)0x800401E5L)
#endif
#ifndef RPC_E_CHANGED_MODE
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)
#endif

enum tagCLSCTX {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
};
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL \
  (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

enum tagCOINIT {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

extern "C" {

// Counted per thread: the first call returns S_OK, later ones S_FALSE; asking
// for the other threading model while initialised gives RPC_E_CHANGED_MODE.
HRESULT WINAPI CoInitialize(LPVOID pvReserved);
HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
// Undoes one successful CoInitialize(Ex), S_FALSE ones included.
void WINAPI CoUninitialize(void);

// CO_E_NOTINITIALIZED before CoInitialize; REGDB_E_CLASSNOTREG for any class
// but CLSID_SystemDeviceEnum or without an in-process context;
// CLASS_E_NOAGGREGATION with an outer object. *ppv is NULL on failure.
HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext,
                                REFIID riid, LPVOID *ppv);

// A bind context; reserved must be 0.
HRESULT WINAPI CreateBindCtx(DWORD reserved, LPBC *ppbc);
// The moniker a display name stands for. Approximation: only the display
// names of video input devices ("@device:pnp:" and the device path) parse,
// and only while that device is attached: MK_E_NOOBJECT for one that is
// not, MK_E_SYNTAX for any other name; *pchEaten is 0 on failure.
HRESULT WINAPI MkParseDisplayName(LPBC pbc, LPCOLESTR szUserName, ULONG *pchEaten, LPMONIKER *ppmk);

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void WINAPI CoTaskMemFree(LPVOID pv);

}  // extern "C"
