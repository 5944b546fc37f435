#include "device_session.h"

#include <objbase.h>

#include <cstring>

namespace {

constexpr size_t kMaxDevices = 64;

std::vector<std::string> DeviceNames() {
  CPropertyDevice probe;
  std::vector<CaptureDeviceName> names(kMaxDevices);
  const size_t count = probe.ListCaptureDevices(names.data(), names.size());
  std::vector<std::string> out;
  for (size_t i = 0; i < count && i < kMaxDevices; ++i) out.push_back(names[i].text);
  return out;
}

bool BindAt(size_t index, const std::string &name, BoundBoard *board) {
  std::unique_ptr<CPropertyDevice> device(new CPropertyDevice);
  if (device->OpenAt(index) == nullptr) return false;
  board->name = name;
  board->device = std::move(device);
  return true;
}

}  // namespace

ComSession::ComSession() {
  CoInitialize(nullptr);
}

ComSession::~ComSession() {
  CoUninitialize();
}

BoundBoard::~BoundBoard() {
  if (device) device->Close();
}

std::vector<DeviceListing> ListDevices() {
  std::vector<DeviceListing> out;
  const std::vector<std::string> names = DeviceNames();
  for (size_t i = 0; i < names.size(); ++i) {
    BoundBoard board;
    DeviceListing entry;
    entry.name = names[i];
    entry.bound = BindAt(i, names[i], &board);
    out.push_back(entry);
  }
  return out;
}

bool OpenBoard(bool byName, const std::string &name, BoundBoard *board) {
  if (byName) {
    // Only the named device: unlike the programs, no fallback to another.
    const std::vector<std::string> names = DeviceNames();
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i].compare(0, name.size(), name) == 0 && BindAt(i, names[i], board)) return true;
    }
    return false;
  }
  std::unique_ptr<CPropertyDevice> device(new CPropertyDevice);
  if (device->Open() == nullptr) return false;
  // The name of the device Open bound is not told; name the board by the
  // first device that binds, which is the one Open found in the usual case.
  board->name = "(default device)";
  for (const std::string &n : DeviceNames()) {
    if (!n.empty()) {
      board->name = n;
      break;
    }
  }
  board->device = std::move(device);
  return true;
}

std::vector<BoundBoard> OpenAllBoards() {
  std::vector<BoundBoard> boards;
  const std::vector<std::string> names = DeviceNames();
  for (size_t i = 0; i < names.size(); ++i) {
    BoundBoard board;
    if (BindAt(i, names[i], &board)) boards.push_back(std::move(board));
  }
  return boards;
}
