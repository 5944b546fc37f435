// Binding ICustomProperty, probing, the driver's property pages and release.
#include <olectl.h>

#include "device_names.h"
#include "property_device.h"

// The index static_cast<size_t>(-1) means that no device was found; the searches set it again
// before they walk the devices.
CPropertyDevice::CPropertyDevice()
    : m_pCustomProperty(nullptr), m_gpioMask(0), m_lastResult(0), m_foundIndex(static_cast<size_t>(-1)) {}

size_t CPropertyDevice::FoundDeviceIndex() const {
  return m_foundIndex;
}

CPropertyDevice::~CPropertyDevice() {}

ICustomProperty *CPropertyDevice::Open() {
  char name[kNameBufferSize];
  ResolveCaptureSourceName(name);
  return OpenByName(name);
}

// The bound field is overwritten without releasing what it held: the probe
// saves and restores it around this call.
ICustomProperty *CPropertyDevice::OpenByName(const char *name) {
  // The wanted name comes first; the known names are tried only when no filter could be bound
  // under it.
  IBaseFilter *filter = FindCaptureFilterByName(name);
  if (filter == nullptr) filter = FindKnownCaptureFilter();
  if (filter == nullptr) return nullptr;
  ICustomProperty *bound = BindFilter(filter);
  filter->Release();  // the bound interface holds its own reference
  // The returned pointer and m_pCustomProperty share the single reference that QueryInterface
  // added. Release it once, through Close or through the pointer, not both.
  return bound;
}

ICustomProperty *CPropertyDevice::BindFilter(IBaseFilter *filter) {
  m_lastResult =
      filter->QueryInterface(IID_ICustomProperty, reinterpret_cast<void **>(&m_pCustomProperty));
  if (FAILED(m_lastResult)) {
    m_pCustomProperty = nullptr;
    return nullptr;
  }
  return m_pCustomProperty;
}

// Opens the device for real and gives the interface back at once. The earlier binding survives,
// but m_lastResult, and possibly m_foundIndex, now describe the probe.
bool CPropertyDevice::IsPresentByName(const char *name) {
  ICustomProperty *bound = m_pCustomProperty;
  ICustomProperty *probe = OpenByName(name);
  if (probe != nullptr) probe->Release();
  // Without this the field would keep the released probe, and a later Close would release it a
  // second time.
  m_pCustomProperty = bound;
  return probe != nullptr;
}

bool CPropertyDevice::IsPresent() {
  char name[kNameBufferSize];
  ResolveCaptureSourceName(name);
  return IsPresentByName(name);
}

// Works on a filter reference of its own, so it needs no earlier Open and leaves the bound
// interface alone.
void CPropertyDevice::ShowPropertyPagesByName(HWND owner, const char *name) {
  IBaseFilter *filter = FindCaptureFilterByName(name);
  if (filter == nullptr) filter = FindKnownCaptureFilter();
  if (filter == nullptr) return;

  ISpecifyPropertyPages *specify = nullptr;
  m_lastResult =
      filter->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void **>(&specify));
  if (FAILED(m_lastResult) || specify == nullptr) {
    filter->Release();
    return;
  }
  CAUUID pages = {0, nullptr};
  m_lastResult = specify->GetPages(&pages);
  if (FAILED(m_lastResult)) {
    specify->Release();
    filter->Release();
    return;
  }
  // The frame takes an array of objects; the address of this one pointer serves as an array of
  // length 1.
  IUnknown *object = filter;
  // Returns when the user closes the frame; what it returns changes nothing.
  OleCreatePropertyFrame(owner, 0, 0, nullptr, 1, &object, pages.cElems, pages.pElems, 0, 0, nullptr);
  // GetPages allocates the page id array with the COM task allocator and leaves the freeing to its
  // caller.
  CoTaskMemFree(pages.pElems);
  specify->Release();
  filter->Release();
}

void CPropertyDevice::ShowPropertyPages(HWND owner) {
  char name[kNameBufferSize];
  ResolveCaptureSourceName(name);
  ShowPropertyPagesByName(owner, name);
}

// Clearing the field makes a second Close do nothing.
void CPropertyDevice::Close() {
  if (m_pCustomProperty == nullptr) return;
  m_pCustomProperty->Release();
  m_pCustomProperty = nullptr;
}

LONG CPropertyDevice::GetLastResult() const {
  return m_lastResult;
}
