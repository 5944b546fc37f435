/*
 * Wraps a plain creation function in a COM class factory, so that one class serves both the filter
 * and the property page: CreateInstance passes the requested interface straight to the function it
 * was built with.
 */
#include "com_object.h"
#include "simboard.h"

namespace qvsim {
namespace {

class ClassFactory final : public IClassFactory, public QvRefCounted<ClassFactory> {
 public:
  explicit ClassFactory(HRESULT (*create)(REFIID, void **)) : create_(create) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) return QvHandOut(this, ppv);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(riid, ppv);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    // The lock count feeds DllCanUnloadNow, which keeps the DLL loaded while a client holds a lock
    // even with no live object.
    LockModule(lock != FALSE);
    return S_OK;
  }

 private:
  HRESULT (*create_)(REFIID, void **);
};

}  // namespace

HRESULT CreateClassFactory(HRESULT (*create)(REFIID, void **), REFIID riid, void **ppv) {
  ClassFactory *factory = new ClassFactory(create);
  HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

}  // namespace qvsim
