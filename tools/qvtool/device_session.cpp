/*
 * Finds video input devices through COM and binds the custom property interface of those that have
 * one. Enumeration collects names, paths and monikers; BindMoniker turns a moniker into a filter
 * and moves the bound device into a BoundBoard, which closes it when destroyed. Commands get one
 * board from OpenOneBoard or all devices from ListDevices, while a BoardPlace keeps only an index
 * and texts, from which BindPlace can find the board again later. A ComSession has to be alive
 * before any of these calls and outlive the boards they give.
 */
#include "device_session.h"

#include <objbase.h>

#include <cstring>

#include "commands.h"

namespace {

// A video input device as enumerated: its name, its path, its moniker (held
// to bind from) and the moniker's display name.
struct DeviceEntry {
  std::string name;
  std::string path;
  std::wstring display;
  // One reference, released by the Enumeration that holds the entry. The entry has no destructor
  // of its own, so moving it into the vector releases nothing.
  IMoniker *moniker = nullptr;
};

// UTF-16 text in the ANSI code page, as the programs' buffers hold names.
std::string Narrow(const WCHAR *wide) {
  // The -1 makes the count include the terminator: "Cam" needs 4. So 1 is an empty text and 0 a
  // failure, and both give an empty string.
  const int need = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (need <= 1) return std::string();
  std::string text(static_cast<size_t>(need), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, wide, -1, &text[0], need, nullptr, nullptr) != need)
    return std::string();
  // Drops the terminator, which would otherwise count as part of the text and break comparisons
  // with --device.
  text.resize(static_cast<size_t>(need) - 1);
  return text;
}

std::string BagText(IPropertyBag *bag, LPCOLESTR property) {
  std::string text;
  VARIANT value = {};
  // The type set beforehand asks the bag for a string. A property that is missing or of another
  // type leaves the text empty.
  value.vt = VT_BSTR;
  if (bag->Read(property, &value, nullptr) == S_OK && value.vt == VT_BSTR &&
      value.bstrVal != nullptr) {
    text = Narrow(value.bstrVal);
    // The string read belongs to the caller, so it is freed once copied.
    SysFreeString(value.bstrVal);
  }
  return text;
}

void ReadNames(IMoniker *moniker, std::string *name, std::string *path) {
  IPropertyBag *bag = nullptr;
  // When the bag cannot be had, name and path keep what they held, which is empty for the callers
  // here.
  if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                    reinterpret_cast<void **>(&bag))) ||
      bag == nullptr)
    return;
  *name = BagText(bag, L"FriendlyName");
  *path = BagText(bag, L"DevicePath");
  bag->Release();
}

// Every video input device of one enumeration, in its order; the monikers
// are released with it.
class Enumeration {
 public:
  // A failure at any step leaves the list empty, so callers see it as no devices.
  Enumeration() {
    ICreateDevEnum *devEnum = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, reinterpret_cast<void **>(&devEnum))) ||
        devEnum == nullptr)
      return;
    IEnumMoniker *monikers = nullptr;
    const HRESULT made =
        devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
    devEnum->Release();
    // S_FALSE with no enumerator: the category is empty.
    if (FAILED(made) || monikers == nullptr) return;
    IBindCtx *context = nullptr;
    // Without a context the devices are still listed, only with no display name; BindPlace refuses
    // such a place.
    if (FAILED(CreateBindCtx(0, &context))) context = nullptr;
    IMoniker *moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
      DeviceEntry entry;
      // Takes over the reference that Next handed out; the destructor gives it back.
      entry.moniker = moniker;
      ReadNames(moniker, &entry.name, &entry.path);
      LPOLESTR display = nullptr;
      if (context != nullptr && SUCCEEDED(moniker->GetDisplayName(context, nullptr, &display)) &&
          display) {
        entry.display = display;
        CoTaskMemFree(display);
      }
      entries.push_back(std::move(entry));
    }
    if (context != nullptr) context->Release();
    monikers->Release();
  }
  ~Enumeration() {
    for (DeviceEntry &entry : entries) entry.moniker->Release();
  }
  Enumeration(const Enumeration &) = delete;
  Enumeration &operator=(const Enumeration &) = delete;

  std::vector<DeviceEntry> entries;
};

// Binds the custom property interface of `moniker`'s filter.
bool BindMoniker(IMoniker *moniker, const std::string &name, const std::string &path,
                 BoundBoard *board) {
  // *board is written only after the bind succeeds, so a false return leaves it as it was.
  IBaseFilter *filter = nullptr;
  if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                   reinterpret_cast<void **>(&filter))) ||
      filter == nullptr)
    return false;
  std::unique_ptr<CPropertyDevice> device(new CPropertyDevice);
  const bool bound = device->BindFilter(filter) != nullptr;
  filter->Release();  // the bound interface holds its own reference
  if (!bound) return false;
  board->name = name;
  board->path = path;
  board->device = std::move(device);
  return true;
}

bool BindEntry(const DeviceEntry &entry, BoundBoard *board) {
  return BindMoniker(entry.moniker, entry.name, entry.path, board);
}

}  // namespace

ComSession::ComSession() {
  CoInitialize(nullptr);
}

ComSession::~ComSession() {
  CoUninitialize();
}

BoundBoard::~BoundBoard() {
  // A board that was moved from has no device left, so only the last holder closes it.
  if (device) device->Close();
}

std::vector<DeviceListing> ListDevices() {
  std::vector<DeviceListing> out;
  const Enumeration devices;
  for (const DeviceEntry &entry : devices.entries) {
    DeviceListing listing;
    listing.name = entry.name;
    listing.path = entry.path;
    // The result is not needed: a listing whose board has no device is one that did not bind.
    BindEntry(entry, &listing.board);
    out.push_back(std::move(listing));
  }
  return out;
}

namespace {

// Boards (devices that bind) among `indices`, bound.
std::vector<BoundBoard> BindAll(const Enumeration &devices, const std::vector<size_t> &indices) {
  std::vector<BoundBoard> boards;
  for (size_t i : indices) {
    BoundBoard board;
    // Devices that do not bind drop out, so the callers count boards and not names.
    if (BindEntry(devices.entries[i], &board)) boards.push_back(std::move(board));
  }
  return boards;
}

}  // namespace

int OpenOneBoard(const CommandLine &cl, ToolOutput &out, BoundBoard *board) {
  const Enumeration devices;
  const std::vector<DeviceEntry> &names = devices.entries;
  if (!cl.hasDevice) {
    std::unique_ptr<CPropertyDevice> device(new CPropertyDevice);
    if (device->Open() == nullptr) {
      out.Error("no device");
      return kExitNoDevice;
    }
    // Open did not use the list taken above, so its index is checked against that list before the
    // name and path are looked up.
    const size_t at = device->FoundDeviceIndex();
    board->name = at < names.size() && !names[at].name.empty() ? names[at].name : "(unnamed device)";
    if (at < names.size()) board->path = names[at].path;
    board->device = std::move(device);
    return kExitOk;
  }
  // A device path names one board exactly; then a whole name; then a prefix.
  std::vector<size_t> byPath, exact, prefix;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!names[i].path.empty() && names[i].path == cl.device) byPath.push_back(i);
    if (names[i].name == cl.device) exact.push_back(i);
    // With devices "Cam" and "Cam 2", "Cam" is exact for the first and a prefix of both, so the
    // first is opened; "Ca" matches both only as a prefix and is refused as ambiguous.
    if (names[i].name.compare(0, cl.device.size(), cl.device) == 0) prefix.push_back(i);
  }
  if (!byPath.empty()) exact = byPath;
  // Only the named device: unlike the programs, no fallback to another.
  std::vector<BoundBoard> found = BindAll(devices, exact);
  // Prefix matches are tried only when no exact match could be bound.
  if (found.empty()) found = BindAll(devices, prefix);
  if (found.empty()) {
    out.Error("no device named \"" + cl.device + "\"");
    return kExitNoDevice;
  }
  // The boards bound for the test are closed as `found` goes away on return.
  if (found.size() > 1) {
    std::string which;
    for (const BoundBoard &b : found) which += (which.empty() ? "\"" : ", \"") + b.name + "\" at " + b.path;
    out.Error("--device \"" + cl.device + "\" matches " + std::to_string(found.size()) +
              " boards (" + which + "): name one exactly, or give its path");
    return kExitUsage;
  }
  board->name = found.front().name;  // *board is fresh: nothing to close
  board->path = found.front().path;
  board->device = std::move(found.front().device);
  return kExitOk;
}

std::string AtPath(const std::string &path) {
  return path.empty() ? std::string() : ", at " + path;
}

std::vector<BoardPlace> FindAllBoards() {
  std::vector<BoardPlace> places;
  const Enumeration devices;
  for (size_t i = 0; i < devices.entries.size(); ++i) {
    const DeviceEntry &entry = devices.entries[i];
    BoundBoard board;
    // Bound only to see whether it is a board, and closed at the end of each pass. The index
    // counts all devices: boards first and third in the enumeration get 0 and 2.
    if (BindEntry(entry, &board)) places.push_back({i, entry.name, entry.path, entry.display});
  }
  return places;
}

// Binds nothing, so devices without the custom interface are included too.
std::vector<BoardPlace> ListPlaces() {
  std::vector<BoardPlace> places;
  const Enumeration devices;
  for (size_t i = 0; i < devices.entries.size(); ++i) {
    const DeviceEntry &entry = devices.entries[i];
    places.push_back({i, entry.name, entry.path, entry.display});
  }
  return places;
}

bool BindPlace(const BoardPlace &place, BoundBoard *board) {
  if (place.moniker.empty()) return false;
  IBindCtx *context = nullptr;
  if (FAILED(CreateBindCtx(0, &context)) || context == nullptr) return false;
  IMoniker *moniker = nullptr;
  ULONG eaten = 0;
  const HRESULT parsed = MkParseDisplayName(context, place.moniker.c_str(), &eaten, &moniker);
  context->Release();
  if (FAILED(parsed) || moniker == nullptr) return false;
  // The path tells whether the name still stands for the board found: one
  // pulled meanwhile may have left its name to another.
  std::string name, path;
  ReadNames(moniker, &name, &path);
  // The path is compared first, so a different device under the same display name is never bound.
  const bool bound = path == place.path && BindMoniker(moniker, place.name, place.path, board);
  moniker->Release();
  return bound;
}
