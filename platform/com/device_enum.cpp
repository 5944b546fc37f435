/*
 * Turns the simulated world's device list into COM enumeration. CreateClassEnumerator copies the
 * current list into a MonikerEnum, whose Next makes a new moniker for each device it passes. An
 * enumerator keeps its own list and position, so a clone starts where the original stands and then
 * advances on its own.
 */
#include "device_enum.h"

#include <vector>

#include <dshow.h>

#include "com_object.h"
#include "sim_world.h"

namespace {

using Devices = std::vector<std::shared_ptr<qvsim::SimDevice>>;

class MonikerEnum final : public IEnumMoniker, public QvRefCounted<MonikerEnum> {
 public:
  MonikerEnum(Devices devices, size_t next) : devices_(std::move(devices)), next_(next) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = NULL;
    if (riid == IID_IUnknown || riid == IID_IEnumMoniker) return QvHandOut(this, ppv);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

  HRESULT STDMETHODCALLTYPE Next(ULONG celt, IMoniker **rgelt, ULONG *pceltFetched) override {
    if (!rgelt) return E_POINTER;
    // A null pceltFetched leaves no way to report a partial count, so it is accepted only for a
    // request of exactly one.
    if (celt != 1 && !pceltFetched) return E_INVALIDARG;
    ULONG fetched = 0;
    // With three devices and next_ at 2, a request for two stores one moniker, reports 1 and
    // returns S_FALSE.
    while (fetched < celt && next_ < devices_.size()) {
      HRESULT hr = QvCreateDeviceMoniker(devices_[next_], &rgelt[fetched]);
      // The caller is told it got nothing, so the monikers already stored by this call are
      // released here; otherwise they would leak.
      if (FAILED(hr)) {
        while (fetched > 0) rgelt[--fetched]->Release();
        if (pceltFetched) *pceltFetched = 0;
        return hr;
      }
      ++fetched;
      ++next_;
    }
    if (pceltFetched) *pceltFetched = fetched;
    return fetched == celt ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
    // next_ never exceeds the list's size, so this cannot wrap. With three devices and next_ at 1,
    // Skip(5) stops at 3 and returns S_FALSE.
    size_t left = devices_.size() - next_;
    next_ += celt < left ? celt : left;
    return celt <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumMoniker **ppenum) override {
    if (!ppenum) return E_POINTER;
    *ppenum = new MonikerEnum(devices_, next_);
    return S_OK;
  }

 private:
  Devices devices_;
  size_t next_;
};

class SystemDeviceEnum final : public ICreateDevEnum, public QvRefCounted<SystemDeviceEnum> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = NULL;
    if (riid == IID_IUnknown || riid == IID_ICreateDevEnum) return QvHandOut(this, ppv);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

  HRESULT STDMETHODCALLTYPE CreateClassEnumerator(REFCLSID clsidDeviceClass,
                                                  IEnumMoniker **ppEnumMoniker,
                                                  DWORD /*dwFlags*/) override {
    if (!ppEnumMoniker) return E_POINTER;
    *ppEnumMoniker = NULL;
    // S_FALSE passes SUCCEEDED, so a caller has to test the returned pointer too.
    if (clsidDeviceClass != CLSID_VideoInputDeviceCategory) return S_FALSE;
    const std::shared_ptr<qvsim::Simulation> world = qvsim::CurrentWorld();
    if (!world) return E_FAIL;  // no world to enumerate
    Devices devices = world->devices();
    if (devices.empty()) return S_FALSE;
    *ppEnumMoniker = new MonikerEnum(std::move(devices), 0);
    return S_OK;
  }
};

}  // namespace

HRESULT QvCreateSystemDeviceEnum(REFIID riid, void **ppv) {
  SystemDeviceEnum *devEnum = new SystemDeviceEnum();
  // A successful query raises the count to 2 and the Release below leaves the caller's one; after
  // a refused riid that Release deletes the object.
  HRESULT hr = devEnum->QueryInterface(riid, ppv);
  devEnum->Release();
  return hr;
}
