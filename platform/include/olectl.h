// The OLE property frame.
#pragma once

#include "objbase.h"
#include "ocidl.h"

extern "C" {

// Shows one modal frame, owned by hwndOwner, with the pages named by
// lpPageClsID for the objects in lplpUnk (the first object feeds the pages),
// and returns when the user closes it with OK (id 1) or Cancel. Position,
// locale and the reserved arguments are ignored. The caption is
// "<lpszCaption> Properties", or "Properties" when lpszCaption is NULL.
// Approximation: pages are not COM objects; the only page class known is the
// simulated driver's. Any other gives REGDB_E_CLASSNOTREG, and an object that
// is no simulated filter E_NOINTERFACE, both without showing a frame.
HRESULT WINAPI OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y, LPCOLESTR lpszCaption,
                                      ULONG cObjects, LPUNKNOWN *lplpUnk, ULONG cPages,
                                      LPCLSID lpPageClsID, LCID lcid, DWORD dwReserved,
                                      LPVOID lpvReserved);

}  // extern "C"
