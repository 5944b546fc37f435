// A video input device's moniker, its property bag, its display name and
// the bind context.
#include <string.h>

#include <string>

#include <dshow.h>
#include <winnls.h>

#include "com_object.h"
#include "device_enum.h"
#include "filter.h"
#include "sim_world.h"

namespace {

const HRESULT kNoSuchValue = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// The display name of a plug-and-play device's moniker: this, then its path.
const char kDevicePrefix[] = "@device:pnp:";

// Property names compare without letter case, as registry value names do.
bool IsProperty(LPCOLESTR name, const char *lowercase) {
  size_t i = 0;
  for (; lowercase[i] != '\0'; ++i) {
    OLECHAR c = name[i];
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    // A name shorter than the wanted one stops here, because its zero character matches no letter;
    // nothing past its end is read.
    if (c != (OLECHAR)lowercase[i]) return false;
  }
  // Both texts must end together: "FriendlyNames" matches all 12 letters but still has an "s"
  // here.
  return name[i] == 0;
}

// A UTF-8 text of the world as a BSTR (UTF-16); null when out of memory.
BSTR Utf8Bstr(const std::string &text) {
  // MultiByteToWideChar returns 0 for a zero length, which the check below would take for a
  // failure, so an empty text gets its empty BSTR here.
  if (text.empty()) return SysAllocStringLen(NULL, 0);
  // The first call only measures. The explicit length keeps the terminator out of the count, and
  // SysAllocStringLen adds room for one itself.
  int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), NULL, 0);
  if (units <= 0) return NULL;
  BSTR out = SysAllocStringLen(NULL, (UINT)units);
  if (out) MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), out, units);
  return out;
}

// Shares ownership of its device, so it stays usable after the enumerator that made it is
// released. Bind contexts and left-hand monikers passed to its methods are ignored.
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
    // Tested before the board, so a device with bind = false answers E_FAIL even when its board is
    // pulled.
    if (!device_->desc.bind) return E_FAIL;
    qvsim::WatchWorld();
    if (device_->board->pulled()) return HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
    return qvsim::CreateFilter(device_, riidResult, ppvResult);
  }
  HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx *, IMoniker *, REFIID riid,
                                          void **ppvObj) override {
    return QvCreateDevicePropertyBag(device_, riid, ppvObj);
  }
  HRESULT STDMETHODCALLTYPE GetDisplayName(IBindCtx *, IMoniker *, LPOLESTR *name) override {
    if (!name) return E_POINTER;
    *name = NULL;
    BSTR wide = Utf8Bstr(kDevicePrefix + device_->desc.path);
    if (!wide) return E_OUTOFMEMORY;
    // The caller frees the name with CoTaskMemFree, which must not be given a BSTR, so the text is
    // copied to a task memory block. units leaves out the terminator, hence the extra character in
    // the allocation.
    const UINT units = SysStringLen(wide);
    *name = static_cast<LPOLESTR>(CoTaskMemAlloc((units + 1) * sizeof(OLECHAR)));
    if (*name) {
      memcpy(*name, wide, units * sizeof(OLECHAR));
      (*name)[units] = 0;
    }
    // Reached whether or not the allocation above worked, so the temporary string is freed on both
    // paths.
    SysFreeString(wide);
    return *name ? S_OK : E_OUTOFMEMORY;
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

  // Looks the name up first and checks the variant's type second, so an unknown property answers
  // kNoSuchValue whatever type was asked for. The variant is written only once the string exists;
  // a failed read leaves it as it was.
  HRESULT STDMETHODCALLTYPE Read(LPCOLESTR pszPropName, VARIANT *pVar, IErrorLog *) override {
    if (!pszPropName || !pVar) return E_POINTER;
    const std::string *value = NULL;
    if (IsProperty(pszPropName, "friendlyname") && device_->desc.hasName) value = &device_->desc.name;
    if (IsProperty(pszPropName, "devicepath")) value = &device_->desc.path;
    if (!value) return kNoSuchValue;
    // VT_EMPTY leaves the type to the bag and VT_BSTR asks for the one type it has. Nothing is
    // converted, so other types are refused.
    if (pVar->vt != VT_EMPTY && pVar->vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    BSTR text = Utf8Bstr(*value);
    if (!text) return E_OUTOFMEMORY;
    pVar->vt = VT_BSTR;
    // Ownership of the string passes to the caller, who frees it, usually through VariantClear.
    pVar->bstrVal = text;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(LPCOLESTR, VARIANT *) override { return E_NOTIMPL; }

 private:
  std::shared_ptr<qvsim::SimDevice> device_;
};

// Carries no state: the monikers here ignore their context, and MkParseDisplayName only requires
// one that is not null.
class BindContext final : public IBindCtx, public QvRefCounted<BindContext> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = NULL;
    if (riid == IID_IUnknown || riid == IID_IBindCtx) return QvHandOut(this, ppv);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
};

// UTF-16 to UTF-8; false for text that is no UTF-16.
bool Utf8Text(LPCOLESTR wide, std::string *out) {
  // Length -1 means up to and including the terminator, so "ab" measures 3 bytes. The terminator
  // is converted into the string as well and cut off by the resize below, leaving 2.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, NULL, 0, NULL, NULL);
  if (bytes <= 0) return false;
  std::string text((size_t)bytes, '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, &text[0], bytes, NULL, NULL) != bytes) return false;
  text.resize((size_t)bytes - 1);
  *out = std::move(text);
  return true;
}

}  // namespace

HRESULT WINAPI CreateBindCtx(DWORD reserved, LPBC *ppbc) {
  if (!ppbc) return E_POINTER;
  *ppbc = NULL;
  if (reserved != 0) return E_INVALIDARG;
  *ppbc = new BindContext();
  return S_OK;
}

// Reverses GetDisplayName: converts the name to UTF-8, strips the prefix and looks the rest up as
// a device path in the current world. Both outputs are cleared before the remaining checks, so a
// failed parse leaves a null moniker and a count of 0.
HRESULT WINAPI MkParseDisplayName(LPBC pbc, LPCOLESTR szUserName, ULONG *pchEaten,
                                  LPMONIKER *ppmk) {
  if (!szUserName || !pchEaten || !ppmk) return E_POINTER;
  *ppmk = NULL;
  *pchEaten = 0;
  if (!pbc) return E_INVALIDARG;
  std::string name;
  const size_t prefix = sizeof kDevicePrefix - 1;
  // The prefix is 12 bytes and is compared with letter case. A name of just the prefix holds no
  // path and is a syntax error too.
  if (!Utf8Text(szUserName, &name) || name.size() <= prefix ||
      name.compare(0, prefix, kDevicePrefix) != 0)
    return MK_E_SYNTAX;
  const std::shared_ptr<qvsim::Simulation> world = qvsim::CurrentWorld();
  if (!world) return MK_E_NOOBJECT;  // no world: nothing to name
  std::shared_ptr<qvsim::SimDevice> device = world->Find(name.substr(prefix));
  if (!device) return MK_E_NOOBJECT;
  // The count is in UTF-16 units of the caller's text, so the length of the UTF-8 copy would not
  // do: an "é" is one unit but two bytes. The whole name is reported as eaten.
  ULONG units = 0;
  while (szUserName[units] != 0) ++units;
  *pchEaten = units;
  return QvCreateDeviceMoniker(device, ppmk);
}

// The reference the moniker is born with passes to the caller, so no AddRef is needed.
HRESULT QvCreateDeviceMoniker(const std::shared_ptr<qvsim::SimDevice> &device, IMoniker **moniker) {
  *moniker = new DeviceMoniker(device);
  return S_OK;
}

HRESULT QvCreateDevicePropertyBag(const std::shared_ptr<qvsim::SimDevice> &device, REFIID riid,
                                  void **ppv) {
  if (!ppv) return E_POINTER;
  *ppv = NULL;
  // Refused before a bag is made, so the query below is asked only for interfaces the bag has.
  if (riid != IID_IPropertyBag && riid != IID_IUnknown) return E_NOINTERFACE;
  DevicePropertyBag *bag = new DevicePropertyBag(device);
  HRESULT hr = bag->QueryInterface(riid, ppv);
  // Drops the creation reference, leaving the one QueryInterface took for the caller.
  bag->Release();
  return hr;
}
