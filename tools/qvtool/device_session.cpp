/*
 * Finds the attached video devices, learns which of them bind as boards, and hands bound ones to
 * the commands. A device is bound by its index in the enumeration, so DeviceNames takes the list
 * and BindAt opens an entry of it by the same index. ListDevices and FindAllBoards bind each
 * device only to learn whether it can be bound; OpenOneBoard and BindPlace leave it open in the
 * caller's BoundBoard, whose destructor closes it.
 */
#include "device_session.h"

#include <objbase.h>

#include <cstring>

#include "commands.h"

namespace {

constexpr size_t kMaxDevices = 64;

// A video input device as enumerated: its name and its path.
struct DeviceEntry {
  std::string name;
  std::string path;
};

std::vector<DeviceEntry> DeviceNames() {
  CPropertyDevice probe;
  std::vector<CaptureDeviceName> names(kMaxDevices);
  const size_t count = probe.ListCaptureDevices(names.data(), names.size());
  std::vector<DeviceEntry> out;
  // The second bound keeps the loop inside names even if the returned count were above the
  // capacity passed in.
  for (size_t i = 0; i < count && i < kMaxDevices; ++i) out.push_back({names[i].text, names[i].path});
  return out;
}

bool BindAt(size_t index, const DeviceEntry &entry, BoundBoard *board) {
  std::unique_ptr<CPropertyDevice> device(new CPropertyDevice);
  // The device stays in a local until it opens, so a failure leaves *board untouched.
  if (device->OpenAt(index) == nullptr) return false;
  board->name = entry.name;
  board->path = entry.path;
  board->device = std::move(device);
  return true;
}

}  // namespace

ComSession::ComSession() {
  // This enters an apartment on the calling thread alone; a worker thread needs its own.
  CoInitialize(nullptr);
}

ComSession::~ComSession() {
  CoUninitialize();
}

BoundBoard::~BoundBoard() {
  // A moved-from board has a null device, so only the last owner closes it.
  if (device) device->Close();
}

std::vector<DeviceListing> ListDevices() {
  std::vector<DeviceListing> out;
  const std::vector<DeviceEntry> names = DeviceNames();
  for (size_t i = 0; i < names.size(); ++i) {
    BoundBoard board;
    DeviceListing entry;
    entry.name = names[i].name;
    entry.path = names[i].path;
    // A device that does not bind is still listed, with bound false. The board goes at the end of
    // each pass, closing this device before the next is tried.
    entry.bound = BindAt(i, names[i], &board);
    out.push_back(entry);
  }
  return out;
}

namespace {

// Boards (devices that bind) among `indices`, bound.
std::vector<BoundBoard> BindAll(const std::vector<DeviceEntry> &names, const std::vector<size_t> &indices) {
  std::vector<BoundBoard> boards;
  for (size_t i : indices) {
    BoundBoard board;
    if (BindAt(i, names[i], &board)) boards.push_back(std::move(board));
  }
  return boards;
}

}  // namespace

int OpenOneBoard(const CommandLine &cl, ToolOutput &out, BoundBoard *board) {
  const std::vector<DeviceEntry> names = DeviceNames();
  if (!cl.hasDevice) {
    std::unique_ptr<CPropertyDevice> device(new CPropertyDevice);
    if (device->Open() == nullptr) {
      out.Error("no device");
      return kExitNoDevice;
    }
    const size_t at = device->FoundDeviceIndex();
    // The index is looked up in the list taken before Open, hence the range check before the name
    // and path are used.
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
    // A name shorter than the argument never matches here, and an exact name matches too: "Cam"
    // collects both "Cam" and "Cam 2".
    if (names[i].name.compare(0, cl.device.size(), cl.device) == 0) prefix.push_back(i);
  }
  if (!byPath.empty()) exact = byPath;
  // Only the named device: unlike the programs, no fallback to another.
  std::vector<BoundBoard> found = BindAll(names, exact);
  // Also reached when a device matched exactly but did not bind.
  if (found.empty()) found = BindAll(names, prefix);
  if (found.empty()) {
    out.Error("no device named \"" + cl.device + "\"");
    return kExitNoDevice;
  }
  // Counted after binding, so a device of the same name that is no board causes no ambiguity.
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
  const std::vector<DeviceEntry> names = DeviceNames();
  for (size_t i = 0; i < names.size(); ++i) {
    BoundBoard board;
    if (BindAt(i, names[i], &board)) places.push_back({i, names[i].name, names[i].path});
  }
  return places;
}

bool BindPlace(const BoardPlace &place, BoundBoard *board) {
  // The path tells whether the device at this place is still the one found:
  // a board unplugged meanwhile shifts the others down.
  const std::vector<DeviceEntry> names = DeviceNames();
  // With boards at 0, 1 and 2 and the first unplugged, place 1 now shows the path of old 2 and
  // place 2 is out of range; both are refused.
  if (place.index >= names.size() || names[place.index].path != place.path) return false;
  return BindAt(place.index, names[place.index], board);
}
