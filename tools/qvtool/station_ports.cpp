#include "station_ports.h"

#include <algorithm>

const char *PortStateWord(PortState state) {
  switch (state) {
    case PortState::Empty: return "empty";
    case PortState::Working: return "working";
    case PortState::Done: return "done";
    case PortState::Failed: return "failed";
  }
  return "empty";
}

namespace {

template <typename Ports>
auto FindPort(Ports &ports, const std::string &path) -> decltype(ports.begin()) {
  return std::find_if(ports.begin(), ports.end(), [&](const auto &p) { return p.row.path == path; });
}

}  // namespace

void StationPorts::Arrived(const std::string &path, const std::string &device, Clock::time_point at) {
  std::lock_guard<std::mutex> hold(lock_);
  auto port = FindPort(ports_, path);
  if (port == ports_.end()) {
    ports_.push_back(Port());
    port = ports_.end() - 1;
    port->row.path = path;
  }
  port->row.device = device;
  port->row.state = PortState::Working;
  port->row.serial.clear();
  port->row.error.clear();
  port->since = at;
  ++counts_.inHand;
}

void StationPorts::Finished(const std::string &path, bool ok, const std::string &serial, const std::string &error,
                            Clock::time_point at) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto port = FindPort(ports_, path);
  if (port == ports_.end() || port->row.state != PortState::Working) return;
  --counts_.inHand;
  ++(ok ? counts_.done : counts_.failed);
  if (port->pulled) {  // its board is gone: counted, the port shown empty
    port->pulled = false;
    port->row.state = PortState::Empty;
    return;
  }
  port->row.state = ok ? PortState::Done : PortState::Failed;
  port->row.serial = serial;
  port->row.error = ok ? std::string() : error;
  port->row.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(at - port->since);
}

void StationPorts::Removed(const std::string &path) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto port = FindPort(ports_, path);
  if (port == ports_.end()) return;
  // A board pulled in hand is still counted once its worker ends.
  if (port->row.state == PortState::Working) {
    port->pulled = true;
    return;
  }
  port->row.state = PortState::Empty;
  port->row.serial.clear();
  port->row.error.clear();
  port->row.elapsed = std::chrono::milliseconds(0);
}

std::vector<PortRow> StationPorts::Rows(Clock::time_point now, StationCounts *counts) const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<PortRow> rows;
  rows.reserve(ports_.size());
  for (const Port &port : ports_) {
    rows.push_back(port.row);
    if (port.row.state == PortState::Working)
      rows.back().elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - port.since);
  }
  if (counts != nullptr) *counts = counts_;
  return rows;
}
