// Property bags and property pages.
#pragma once

#include "oleauto.h"

struct IErrorLog;  // never used: the stand-in's bags log nothing

DEFINE_GUID(IID_IPropertyBag, 0x55272A00, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8,
            0x51);
DEFINE_GUID(IID_ISpecifyPropertyPages, 0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
            0x34, 0x1D, 0x07);

struct IPropertyBag : public IUnknown {
  // pVar->vt VT_EMPTY or VT_BSTR reads text as a new BSTR the caller frees;
  // what pVar held before is overwritten, not freed.
  virtual HRESULT STDMETHODCALLTYPE Read(LPCOLESTR pszPropName, VARIANT *pVar,
                                         IErrorLog *pErrorLog) = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(LPCOLESTR pszPropName, VARIANT *pVar) = 0;
};
typedef IPropertyBag *LPPROPERTYBAG;

// Counted array of GUIDs; pElems comes from CoTaskMemAlloc and the receiver
// frees it with CoTaskMemFree.
typedef struct tagCAUUID {
  ULONG cElems;
  GUID *pElems;
} CAUUID;

struct ISpecifyPropertyPages : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPages(CAUUID *pPages) = 0;
};
