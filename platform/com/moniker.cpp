// A video input device's moniker and its property bag.
#include <string.h>

#include <dshow.h>
#include <winnls.h>

#include "com_object.h"
#include "device_enum.h"
#include "filter.h"
#include "sim_world.h"

namespace {

const HRESULT kNoSuchValue = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

bool IsFriendlyName(LPCOLESTR name) {
  static const char kName[] = "friendlyname";
  size_t i = 0;
  for (; kName[i] != '\0'; ++i) {
    OLECHAR c = name[i];
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c != (OLECHAR)kName[i]) return false;
  }
  return name[i] == 0;
}

class DeviceMoniker final : public IMoniker, public QvRefCounted<DeviceMoniker> {
 public:
  explicit DeviceMoniker(std::shared_ptr<qvsim::SimDevice> device) : device_(std::move(device)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = NULL;
    if (riid == IID_IUnknown || riid == IID_IMoniker) return QvHandOut(this, ppv);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

  HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx *, IMoniker *, REFIID riidResult,
                                         void **ppvResult) override {
    if (!ppvResult) return E_POINTER;
    *ppvResult = NULL;
    if (!device_->desc.bind) return E_FAIL;
    return qvsim::CreateFilter(device_, riidResult, ppvResult);
  }
  HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx *, IMoniker *, REFIID riid,
                                          void **ppvObj) override {
    return QvCreateDevicePropertyBag(device_, riid, ppvObj);
  }

 private:
  std::shared_ptr<qvsim::SimDevice> device_;
};

class DevicePropertyBag final : public IPropertyBag, public QvRefCounted<DevicePropertyBag> {
 public:
  explicit DevicePropertyBag(std::shared_ptr<qvsim::SimDevice> device)
      : device_(std::move(device)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = NULL;
    if (riid == IID_IUnknown || riid == IID_IPropertyBag) return QvHandOut(this, ppv);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

  HRESULT STDMETHODCALLTYPE Read(LPCOLESTR pszPropName, VARIANT *pVar, IErrorLog *) override {
    if (!pszPropName || !pVar) return E_POINTER;
    if (!IsFriendlyName(pszPropName) || !device_->desc.hasName) return kNoSuchValue;
    if (pVar->vt != VT_EMPTY && pVar->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    const std::string &name = device_->desc.name;
    BSTR text;
    if (name.empty()) {
      text = SysAllocStringLen(NULL, 0);
    } else {
      // The world's names are UTF-8; a BSTR holds UTF-16.
      int units = MultiByteToWideChar(CP_UTF8, 0, name.data(), (int)name.size(), NULL, 0);
      if (units <= 0) return E_FAIL;
      text = SysAllocStringLen(NULL, (UINT)units);
      if (text) MultiByteToWideChar(CP_UTF8, 0, name.data(), (int)name.size(), text, units);
    }
    if (!text) return E_OUTOFMEMORY;
    pVar->vt = VT_BSTR;
    pVar->bstrVal = text;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(LPCOLESTR, VARIANT *) override { return E_NOTIMPL; }

 private:
  std::shared_ptr<qvsim::SimDevice> device_;
};

}  // namespace

HRESULT QvCreateDeviceMoniker(const std::shared_ptr<qvsim::SimDevice> &device, IMoniker **moniker) {
  *moniker = new DeviceMoniker(device);
  return S_OK;
}

HRESULT QvCreateDevicePropertyBag(const std::shared_ptr<qvsim::SimDevice> &device, REFIID riid,
                                  void **ppv) {
  if (!ppv) return E_POINTER;
  *ppv = NULL;
  if (riid != IID_IPropertyBag && riid != IID_IUnknown) return E_NOINTERFACE;
  DevicePropertyBag *bag = new DevicePropertyBag(device);
  HRESULT hr = bag->QueryInterface(riid, ppv);
  bag->Release();
  return hr;
}
