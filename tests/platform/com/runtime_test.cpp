// The COM runtime: apartment counting, object creation, BSTR, VARIANT and
// task memory.
#include <windows.h>
#include <dshow.h>

#include <thread>

#include <gtest/gtest.h>

namespace {

// Exercises the COM runtime by itself, with no simulated devices: per-thread initialisation,
// object creation, and who frees strings, variants and task memory. The stub object just adds and
// subtracts references and deletes nothing, so it can live on the stack and its count can be read
// after a release.
struct CountingUnknown : IUnknown {
  ULONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

HRESULT CreateDevEnum(void **out) {
  return CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                          out);
}

TEST(CoInitialize, CountsPerThread) {
  // Starts non-null so that the null check below proves a failed call clears its output.
  void *p = (void *)1;
  EXPECT_EQ(CreateDevEnum(&p), CO_E_NOTINITIALIZED);
  EXPECT_EQ(p, nullptr);

  EXPECT_EQ(CoInitialize(NULL), S_OK);
  EXPECT_EQ(CoInitialize(NULL), S_FALSE);
  // A refused model is not counted. The three successful calls need three CoUninitialize calls:
  // after two, creation still works; after the third it does not.
  EXPECT_EQ(CoInitializeEx(NULL, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  EXPECT_EQ(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED), S_FALSE);
  HRESULT other = S_OK;
  // Joined before the check, so `other` is read after the thread has written it.
  std::thread([&] {
    void *q = NULL;
    other = CreateDevEnum(&q);
  }).join();
  EXPECT_EQ(other, CO_E_NOTINITIALIZED) << "another thread has its own apartment";

  CoUninitialize();
  CoUninitialize();
  ASSERT_EQ(CreateDevEnum(&p), S_OK) << "one initialisation is still open";
  static_cast<IUnknown *>(p)->Release();
  CoUninitialize();
  EXPECT_EQ(CreateDevEnum(&p), CO_E_NOTINITIALIZED);
  CoUninitialize();  // one too many does nothing
  EXPECT_EQ(CoInitializeEx(NULL, COINIT_MULTITHREADED), S_OK) << "a fresh start takes any model";
  CoUninitialize();
}

TEST(CoCreateInstance, CreatesOnlyTheDeviceEnumerator) {
  ASSERT_EQ(CoInitialize(NULL), S_OK);
  CountingUnknown outer;  // never called: aggregation is refused first
  struct Case {
    const CLSID *clsid;
    IUnknown *outer;
    DWORD context;
    const IID *iid;
    HRESULT result;
  };
  // CLSCTX_ALL includes the in-process context and so works, while the local server context alone
  // does not. A known class with a wrong interface gives E_NOINTERFACE, an unknown class
  // REGDB_E_CLASSNOTREG.
  const Case kCases[] = {
      {&CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER, &IID_ICreateDevEnum, S_OK},
      {&CLSID_SystemDeviceEnum, NULL, CLSCTX_ALL, &IID_IUnknown, S_OK},
      {&CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER, &IID_IBaseFilter, E_NOINTERFACE},
      {&CLSID_SystemDeviceEnum, NULL, CLSCTX_LOCAL_SERVER, &IID_ICreateDevEnum,
       REGDB_E_CLASSNOTREG},
      {&CLSID_VideoInputDeviceCategory, NULL, CLSCTX_INPROC_SERVER, &IID_IUnknown,
       REGDB_E_CLASSNOTREG},
      {&CLSID_SystemDeviceEnum, &outer, CLSCTX_INPROC_SERVER, &IID_IUnknown, CLASS_E_NOAGGREGATION},
  };
  for (const Case &c : kCases) {
    void *p = (void *)1;
    EXPECT_EQ(CoCreateInstance(*c.clsid, c.outer, c.context, *c.iid, &p), c.result);
    if (SUCCEEDED(c.result)) {
      ASSERT_NE(p, nullptr);
      static_cast<IUnknown *>(p)->Release();
    } else {
      EXPECT_EQ(p, nullptr);
    }
  }
  EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                             NULL),
            E_POINTER);
  CoUninitialize();
}

TEST(Bstr, LengthPrefixAndTerminator) {
  BSTR s = SysAllocString(L"abc");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(SysStringByteLen(s), 3 * sizeof(OLECHAR));
  EXPECT_EQ(s[3], 0);
  SysFreeString(s);

  // An embedded NUL: the length must come from the prefix, since counting up to the first NUL
  // would give 1.
  const OLECHAR withNul[] = {'a', 0, 'b'};
  s = SysAllocStringLen(withNul, 3);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(s[2], 'b');
  EXPECT_EQ(s[3], 0);
  SysFreeString(s);

  s = SysAllocStringLen(NULL, 4);
  ASSERT_NE(s, nullptr);
  // Runs to 4 inclusive: four zeroed characters and the terminator after them.
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(s[i], 0);
  SysFreeString(s);

  EXPECT_EQ(SysAllocString(NULL), nullptr);
  EXPECT_EQ(SysStringLen(NULL), 0u);
  SysFreeString(NULL);
}

TEST(Variant, ClearFreesWhatItOwns) {
  VARIANT v;
  // Set first, so that VT_EMPTY below has to come from VariantInit.
  v.vt = VT_I4;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);

  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(L"owned");  // a leak here shows in the sanitizer build
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);

  CountingUnknown unknown;
  // Two references, so that exactly one release shows as 1.
  unknown.refs = 2;
  v.vt = VT_UNKNOWN;
  v.punkVal = &unknown;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(unknown.refs, 1u);

  BSTR kept = SysAllocString(L"kept");
  // VT_BYREF points at the caller's string; clearing must leave it intact, and the caller frees it
  // below.
  v.vt = VT_BYREF | VT_BSTR;
  v.byref = &kept;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(SysStringLen(kept), 4u) << "a reference owns nothing";
  SysFreeString(kept);

  v.vt = VT_ARRAY | VT_I4;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantClear(NULL), E_INVALIDARG);
}

TEST(TaskMemory, AllocatesEvenZeroBytes) {
  void *p = CoTaskMemAlloc(0);
  EXPECT_NE(p, nullptr);
  // A zero-byte block is a real one that can be grown; the old pointer is replaced by the result.
  p = CoTaskMemRealloc(p, 64);
  ASSERT_NE(p, nullptr);
  memset(p, 0, 64);
  CoTaskMemFree(p);
  CoTaskMemFree(NULL);
}

}  // namespace
