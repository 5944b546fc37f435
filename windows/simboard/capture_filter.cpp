// The capture filter that binding a device's moniker creates. It knows its
// device only once the moniker's property bag is loaded (the device index);
// failing that load is how `bind = false` makes BindToObject fail, and
// ICustomProperty is answered only for a device that has one. Streaming is
// not simulated: the filter has no pins and only keeps its state.
#include <dshow.h>
#include <stdlib.h>

#include <memory>

#include "com_object.h"
#include "custom_property.h"
#include "filter.h"
#include "sim_world.h"
#include "simboard.h"

namespace qvsim {
namespace {

class CaptureFilter final : public IBaseFilter,
                            public IPersistPropertyBag,
                            public ISpecifyPropertyPages,
                            public ICustomProperty,
                            public IQvSimBoard,
                            public QvRefCounted<CaptureFilter> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // IUnknown must go out through the same base on every query, because COM compares IUnknown
    // pointers for identity and the bases sit at different addresses.
    if (riid == IID_IUnknown || riid == IID_IBaseFilter || riid == IID_IMediaFilter ||
        riid == IID_IPersist)
      return QvHandOut(static_cast<IBaseFilter *>(this), ppv);
    if (riid == IID_IPersistPropertyBag)
      return QvHandOut(static_cast<IPersistPropertyBag *>(this), ppv);
    if (riid == IID_ISpecifyPropertyPages)
      return QvHandOut(static_cast<ISpecifyPropertyPages *>(this), ppv);
    if (riid == IID_ICustomProperty && device_ && device_->desc.customProperty)
      return QvHandOut(static_cast<ICustomProperty *>(this), ppv);
    if (riid == IID_IQvSimBoard && device_) return QvHandOut(static_cast<IQvSimBoard *>(this), ppv);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

  // IPersist
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID *clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_QvSimBoardFilter;
    return S_OK;
  }

  // IMediaFilter
  HRESULT STDMETHODCALLTYPE Stop() override { return SetState(State_Stopped); }
  HRESULT STDMETHODCALLTYPE Pause() override { return SetState(State_Paused); }
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME) override { return SetState(State_Running); }
  HRESULT STDMETHODCALLTYPE GetState(DWORD, FILTER_STATE *state) override {
    if (!state) return E_POINTER;
    *state = state_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock *clock) override {
    // Taking the new reference before dropping the old one keeps the clock alive when the same
    // clock is set twice. A null clock just drops the held one.
    if (clock) clock->AddRef();
    if (clock_) clock_->Release();
    clock_ = clock;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock **clock) override {
    if (!clock) return E_POINTER;
    *clock = clock_;
    if (clock_) clock_->AddRef();
    return S_OK;
  }

  // IBaseFilter
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins **pins) override {
    if (pins) *pins = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR, IPin **pin) override {
    if (!pin) return E_POINTER;
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
  }
  HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO *info) override {
    if (!info) return E_POINTER;
    lstrcpynW(info->achName, name_, MAX_FILTER_NAME);
    info->pGraph = graph_;  // not counted while joined, counted when handed out
    if (graph_) graph_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph *graph, LPCWSTR name) override {
    graph_ = graph;  // the graph holds the filter, never the other way round
    // Clearing first means that a call with a null name, as when the filter leaves a graph, does
    // not keep the earlier name.
    name_[0] = L'\0';
    if (name) lstrcpynW(name_, name, MAX_FILTER_NAME);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR *info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }

  // IPersistPropertyBag: the device path written by the registration. The
  // registration may show a board this process's world has not seen yet:
  // then the world file is looked at once more, at once.
  HRESULT STDMETHODCALLTYPE InitNew() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Load(IPropertyBag *bag, IErrorLog *log) override {
    if (!bag) return E_POINTER;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    HRESULT hr = bag->Read(kDeviceValueW, &v, log);
    if (FAILED(hr)) return hr;
    std::string path;
    if (v.vt == VT_BSTR && v.bstrVal) {
      const int n = WideCharToMultiByte(CP_UTF8, 0, v.bstrVal, -1, nullptr, 0, nullptr, nullptr);
      if (n > 1) {
        path.resize(n - 1);
        WideCharToMultiByte(CP_UTF8, 0, v.bstrVal, -1, &path[0], n, nullptr, nullptr);
      }
    }
    VariantClear(&v);
    if (path.empty()) return E_INVALIDARG;
    std::shared_ptr<Simulation> world = CurrentWorld();
    if (!world) return E_FAIL;  // no world: this call fails, the program goes on
    std::shared_ptr<SimDevice> device = world->Find(path);
    if (!device) {
      WatchWorldNow();
      world = CurrentWorld();
      if (!world) return E_FAIL;
      device = world->Find(path);
    }
    if (!device) return HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
    if (!device->desc.bind) return E_FAIL;
    device_ = std::move(device);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Save(IPropertyBag *, BOOL, BOOL) override { return E_NOTIMPL; }

  // ISpecifyPropertyPages
  HRESULT STDMETHODCALLTYPE GetPages(CAUUID *pages) override {
    if (!pages) return E_POINTER;
    // The count stays zero until the array exists, so a failed allocation leaves an empty list.
    // The caller frees the array with CoTaskMemFree.
    pages->cElems = 0;
    pages->pElems = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    pages->pElems[0] = CLSID_QvSimBoardPage;
    pages->cElems = 1;
    return S_OK;
  }

  // ICustomProperty
  HRESULT STDMETHODCALLTYPE Reserved() override { return E_NOTIMPL; }
  // Each call looks at the world file when that is due: a board pulled
  // fails from its next call on.
  HRESULT STDMETHODCALLTYPE SetProperty(ULONG id, LPVOID data) override {
    WatchWorld();
    return device_->board->Call(true, id, data);
  }
  HRESULT STDMETHODCALLTYPE GetProperty(ULONG id, LPVOID data) override {
    WatchWorld();
    return device_->board->Call(false, id, data);
  }

  Board *STDMETHODCALLTYPE SimBoard() override { return device_->board.get(); }

  ~CaptureFilter() {
    if (clock_) clock_->Release();
  }

 private:
  HRESULT SetState(FILTER_STATE state) {
    state_ = state;
    return S_OK;
  }

  // Shared with the world's list, so the device lives at least as long as the filter.
  std::shared_ptr<SimDevice> device_;
  FILTER_STATE state_ = State_Stopped;
  IReferenceClock *clock_ = nullptr;
  IFilterGraph *graph_ = nullptr;
  wchar_t name_[MAX_FILTER_NAME] = L"";
};

}  // namespace

HRESULT CreateCaptureFilter(REFIID riid, void **ppv) {
  CaptureFilter *filter = new CaptureFilter();
  // On success the caller's reference comes from QueryInterface. The Release below drops the
  // creating one, which also destroys the filter when the interface is refused.
  HRESULT hr = filter->QueryInterface(riid, ppv);
  filter->Release();
  return hr;
}

}  // namespace qvsim
