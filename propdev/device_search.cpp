// Finding the capture filter among the video input devices. Nothing is
// cached: every search walks a fresh enumerator, so a board plugged in late is
// still found.
#include <string.h>

#include "device_names.h"
#include "property_device.h"

namespace {

bool IsHighSurrogate(WCHAR unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// Converts a friendly name into `out` (kNameBufferSize bytes), always
// terminated. A name that does not fit is cut after the last whole character
// that does: the prefix test only looks at its beginning, so such a device
// still matches a short wanted name instead of overrunning the buffer.
bool CopyFriendlyName(const WCHAR *wide, char *out) {
  int need = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (need <= 0) return false;
  if (need <= kNameBufferSize)
    return WideCharToMultiByte(CP_ACP, 0, wide, -1, out, kNameBufferSize, nullptr, nullptr) > 0;
  int units = 0;
  while (units < kNameBufferSize - 1 && wide[units] != 0) ++units;
  for (; units > 0; --units) {
    if (IsHighSurrogate(wide[units - 1])) continue;  // never split a surrogate pair
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0 || bytes >= kNameBufferSize) continue;
    if (WideCharToMultiByte(CP_ACP, 0, wide, units, out, bytes, nullptr, nullptr) != bytes) return false;
    out[bytes] = '\0';
    return true;
  }
  return false;
}

}  // namespace

IBaseFilter *CPropertyDevice::FindCaptureFilterByName(const char *name) {
  ICreateDevEnum *devEnum = nullptr;
  m_lastResult = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ICreateDevEnum, reinterpret_cast<void **>(&devEnum));
  if (FAILED(m_lastResult) || devEnum == nullptr) return nullptr;

  IEnumMoniker *monikers = nullptr;
  m_lastResult = devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
  devEnum->Release();
  // S_FALSE with no enumerator: the category is empty.
  if (FAILED(m_lastResult) || monikers == nullptr) return nullptr;

  const size_t nameLength = strlen(name);
  IBaseFilter *filter = nullptr;
  IMoniker *moniker = nullptr;
  m_foundIndex = static_cast<size_t>(-1);
  monikers->Reset();
  for (size_t index = 0; monikers->Next(1, &moniker, nullptr) == S_OK; ++index) {
    IPropertyBag *bag = nullptr;
    m_lastResult =
        moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void **>(&bag));
    if (SUCCEEDED(m_lastResult) && bag != nullptr) {
      char friendlyName[kNameBufferSize];
      bool named = false;
      VARIANT value = {};
      value.vt = VT_BSTR;
      m_lastResult = bag->Read(L"FriendlyName", &value, nullptr);
      if (m_lastResult == S_OK && value.vt == VT_BSTR && value.bstrVal != nullptr) {
        named = CopyFriendlyName(value.bstrVal, friendlyName);
        SysFreeString(value.bstrVal);
      }
      bag->Release();
      if (named && strncmp(friendlyName, name, nameLength) == 0) {
        m_lastResult =
            moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void **>(&filter));
        if (FAILED(m_lastResult)) filter = nullptr;  // a failed bind hands out nothing
        if (filter != nullptr) {
          m_foundIndex = index;
          moniker->Release();
          break;
        }
      }
    }
    moniker->Release();
  }
  monikers->Release();
  return filter;
}

IBaseFilter *CPropertyDevice::FindKnownCaptureFilter() {
  for (const char *known : kKnownCaptureNames) {
    IBaseFilter *filter = FindCaptureFilterByName(known);
    if (filter != nullptr) return filter;
  }
  return nullptr;
}

IBaseFilter *CPropertyDevice::FindCaptureFilter() {
  char name[kNameBufferSize];
  ResolveCaptureSourceName(name);
  IBaseFilter *filter = FindCaptureFilterByName(name);
  return filter != nullptr ? filter : FindKnownCaptureFilter();
}

namespace {

// Walks the video input devices in enumeration order; visit(index, moniker)
// returns true to stop. Returns the number of devices visited.
template <typename Visit>
size_t WalkCaptureDevices(LONG &lastResult, Visit visit) {
  ICreateDevEnum *devEnum = NULL;
  lastResult = CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, reinterpret_cast<void **>(&devEnum));
  if (FAILED(lastResult) || devEnum == NULL) return 0;
  IEnumMoniker *monikers = NULL;
  lastResult = devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
  devEnum->Release();
  if (FAILED(lastResult) || monikers == NULL) return 0;
  size_t index = 0;
  IMoniker *moniker = NULL;
  monikers->Reset();
  while (monikers->Next(1, &moniker, NULL) == S_OK) {
    const bool stop = visit(index++, moniker);
    moniker->Release();
    if (stop) break;
  }
  monikers->Release();
  return index;
}

void ReadBagText(IPropertyBag *bag, LPCOLESTR property, char *out) {
  out[0] = '\0';
  VARIANT value = {};
  value.vt = VT_BSTR;
  if (bag->Read(property, &value, NULL) == S_OK && value.vt == VT_BSTR && value.bstrVal != NULL) {
    if (!CopyFriendlyName(value.bstrVal, out)) out[0] = '\0';
    SysFreeString(value.bstrVal);
  }
}

void ReadDeviceNames(IMoniker *moniker, CaptureDeviceName *out) {
  out->text[0] = '\0';
  out->path[0] = '\0';
  IPropertyBag *bag = NULL;
  if (FAILED(moniker->BindToStorage(NULL, NULL, IID_IPropertyBag, reinterpret_cast<void **>(&bag))) ||
      bag == NULL)
    return;
  ReadBagText(bag, L"FriendlyName", out->text);
  ReadBagText(bag, L"DevicePath", out->path);
  bag->Release();
}

}  // namespace

size_t CPropertyDevice::ListCaptureDevices(CaptureDeviceName *names, size_t cap) {
  return WalkCaptureDevices(m_lastResult, [&](size_t index, IMoniker *moniker) {
    if (index < cap && names != NULL) ReadDeviceNames(moniker, &names[index]);
    return false;
  });
}

ICustomProperty *CPropertyDevice::OpenAt(size_t index) {
  ICustomProperty *bound = NULL;
  LONG result = 0;
  m_foundIndex = static_cast<size_t>(-1);
  WalkCaptureDevices(m_lastResult, [&](size_t at, IMoniker *moniker) {
    if (at != index) return false;
    m_foundIndex = index;
    IBaseFilter *filter = NULL;
    result = moniker->BindToObject(NULL, NULL, IID_IBaseFilter, reinterpret_cast<void **>(&filter));
    if (SUCCEEDED(result) && filter != NULL) {
      bound = BindFilter(filter);
      result = m_lastResult;
      filter->Release();
    }
    return true;
  });
  m_lastResult = result;
  return bound;
}
