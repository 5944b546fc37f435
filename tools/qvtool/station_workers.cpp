#include "station_workers.h"

#include <objbase.h>

#include "list_order.h"

namespace {

// A port's key: its device path, or the moniker's name for a device that
// has none.
std::string PortKey(const BoardPlace &place) {
  if (!place.path.empty()) return place.path;
  std::string key;
  for (wchar_t c : place.moniker) key += c < 0x80 ? static_cast<char>(c) : '?';
  return key;
}

JsonLine PathEvent(const char *event, const std::string &path) {
  JsonLine json;
  json.Add("event", event).Add("path", path);
  return json;
}

}  // namespace

StationWorkers::StationWorkers(WriteRun &run, ToolOutput &out, StationPorts &ports, EventFn event, uint64_t limit)
    : run_(run), out_(out), ports_(ports), event_(std::move(event)), limit_(limit) {}

StationWorkers::~StationWorkers() { Join(); }

void StationWorkers::Work(Port *port, BoardPlace place, size_t slot) {
  const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    BoundBoard board;  // released before the apartment ends
    const bool bound = SUCCEEDED(joined) && BindPlace(place, &board);
    {
      std::lock_guard<std::mutex> hold(lock_);
      --deciding_;
      if (bound) ++taken_;
      port->announced = bound;
    }
    if (!bound) {
      // No board takes this turn; the device is left alone until it goes.
      Turn(run_.order, slot).Pass();
    } else {
      const std::string key = PortKey(place);
      JsonLine arrived = PathEvent("arrived", place.path);
      arrived.Add("device", place.name);
      ports_.Arrived(key, place.name, StationPorts::Clock::now());
      event_("arrived: " + place.name + AtPath(place.path), arrived);
      const BoardJob job = ProgramBoard(&board, place, slot, run_, out_);
      std::string text;
      JsonLine done;
      ReportBoard(place, job, run_.serials, "done", &text, &done);
      ports_.Finished(key, job.result.ok, job.serial.serial, job.result.error, StationPorts::Clock::now());
      event_(text, done);
      std::lock_guard<std::mutex> hold(lock_);
      ++finished_;
      if (!job.result.ok) ++failed_;
      port->holdsSerial = job.numbered;
      port->serial = job.serial;
    }
  }
  if (SUCCEEDED(joined)) CoUninitialize();
  std::lock_guard<std::mutex> hold(lock_);
  port->ended = true;
}

void StationWorkers::Reap(Port &port) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!port.busy || !port.ended) return;
  }
  port.worker.join();
  std::lock_guard<std::mutex> hold(lock_);
  port.busy = false;
  port.ended = false;
}

void StationWorkers::Gone(const std::string &key, Port &port) {
  port.present = false;
  bool tell = false, left = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Told once, and only for a board told arrived (a board pulled before
    // its worker told it is told when its worker has).
    if (port.announced && !port.toldRemoved) tell = port.toldRemoved = true;
    // Once its worker has ended, the serial of the board that left may be
    // held by the next part anywhere.
    if (!port.busy && port.holdsSerial) {
      left = true;
      port.holdsSerial = false;
    }
  }
  if (tell) {
    ports_.Removed(key);
    event_("removed: " + key, PathEvent("removed", key));
  }
  if (left && run_.book != nullptr) run_.book->Left(port.serial);
}

void StationWorkers::Look(const std::vector<BoardPlace> &present) {
  std::map<std::string, const BoardPlace *> now;
  for (const BoardPlace &place : present) now.emplace(PortKey(place), &place);
  for (auto &entry : byPath_) {
    Reap(*entry.second);
    if (now.count(entry.first) == 0) Gone(entry.first, *entry.second);
  }
  // Arrivals in enumeration order: boards found at once take their turns
  // (and serials) in the order `list` shows them.
  for (const BoardPlace &place : present) {
    const std::string key = PortKey(place);
    if (now[key] != &place) continue;  // a second device of one path
    std::unique_ptr<Port> &slot = byPath_[key];
    if (!slot) slot.reset(new Port);
    Port &port = *slot;
    if (port.present) continue;  // once per insertion
    {
      std::lock_guard<std::mutex> hold(lock_);
      // The last board here still ending (pulled in hand): the next waits.
      if (port.busy) continue;
      if (limit_ != 0 && taken_ + deciding_ >= limit_) continue;
      port.busy = true;
      port.announced = port.toldRemoved = false;
      ++deciding_;
    }
    port.present = true;
    port.worker = std::thread(&StationWorkers::Work, this, &port, place, arrivals_++);
  }
}

void StationWorkers::Join() {
  for (auto &entry : byPath_) {
    Port &port = *entry.second;
    if (port.worker.joinable()) port.worker.join();
    std::lock_guard<std::mutex> hold(lock_);
    port.busy = false;
    port.ended = false;
  }
}

uint64_t StationWorkers::taken() const {
  std::lock_guard<std::mutex> hold(lock_);
  return taken_;
}

uint64_t StationWorkers::finished() const {
  std::lock_guard<std::mutex> hold(lock_);
  return finished_;
}

uint64_t StationWorkers::failed() const {
  std::lock_guard<std::mutex> hold(lock_);
  return failed_;
}
