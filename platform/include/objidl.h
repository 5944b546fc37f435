// Monikers, their enumerator and bind contexts, as far as device enumeration
// uses them.
//
// Approximation: IMoniker derives straight from IUnknown and declares only the
// two bind slots and GetDisplayName; Windows puts IPersist/IPersistStream and
// the other moniker operations around them. IBindCtx declares none of its
// operations. Nothing here calls those.
#pragma once

#include "unknwn.h"

struct IMoniker;

DEFINE_GUID(IID_IBindCtx, 0x0000000E, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x46);
struct IBindCtx : public IUnknown {};
typedef IBindCtx *LPBC;

DEFINE_GUID(IID_IMoniker, 0x0000000F, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x46);
DEFINE_GUID(IID_IEnumMoniker, 0x00000102, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x46);

struct IMoniker : public IUnknown {
  // pbc and pmkToLeft may be NULL; the result is NULL whenever the call fails.
  virtual HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx *pbc, IMoniker *pmkToLeft,
                                                 REFIID riidResult, void **ppvResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx *pbc, IMoniker *pmkToLeft, REFIID riid,
                                                  void **ppvObj) = 0;
  // The name MkParseDisplayName makes this moniker again from; the caller
  // frees it with CoTaskMemFree. NULL on failure.
  virtual HRESULT STDMETHODCALLTYPE GetDisplayName(IBindCtx *pbc, IMoniker *pmkToLeft,
                                                   LPOLESTR *ppszDisplayName) = 0;
};
typedef IMoniker *LPMONIKER;

struct IEnumMoniker : public IUnknown {
  // S_OK when all celt were returned, else S_FALSE. pceltFetched may be NULL
  // only when celt is 1.
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, IMoniker **rgelt, ULONG *pceltFetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumMoniker **ppenum) = 0;
};
