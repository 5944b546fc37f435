#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "eeprom_store.h"
#include "host.h"
#include "sim_world.h"

namespace qvsim {
namespace {

std::mutex g_mutex;  // guards g_world
std::shared_ptr<Simulation> g_world;
bool g_told = false;  // a bad world's reason is said once, not at every call

// The watch on the world file. One look at a time: g_lookMutex guards the
// path and the version the current world was made from (or refused at).
std::mutex g_lookMutex;
std::string g_watchPath;
FileIdentity g_watched;
std::atomic<bool> g_watching{false};
std::atomic<long long> g_nextLook{0};  // steady clock, ns

long long SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Never called with g_mutex held: a look takes g_lookMutex, then g_mutex.
void Watch(const std::string &path, const FileIdentity &version) {
  std::lock_guard<std::mutex> lock(g_lookMutex);
  g_watchPath = path;
  g_watched = version;
  g_nextLook.store(SteadyNow() + kWorldLookMs * 1000000LL);
  g_watching.store(!path.empty());
}

void Look(bool now) {
  if (!g_watching.load()) return;
  const long long at = SteadyNow();
  if (!now && at < g_nextLook.load()) return;
  std::unique_lock<std::mutex> lock(g_lookMutex, std::defer_lock);
  if (now) {
    lock.lock();
  } else if (!lock.try_lock()) {
    return;  // another thread is looking
  }
  if (g_watchPath.empty()) return;
  g_nextLook.store(at + kWorldLookMs * 1000000LL);
  FileIdentity version;
  // A file missing for a moment (written in place, not renamed over) is
  // no machine without boards: wait for it.
  if (!HostFileIdentity(g_watchPath, &version) || version == g_watched) return;
  g_watched = version;
  WorldDesc desc;
  std::string error;
  std::shared_ptr<Simulation> old;
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    old = g_world;
  }
  std::vector<std::shared_ptr<Board>> pulled;
  std::shared_ptr<Simulation> next;
  if (old && ReadWorldLayout(g_watchPath, &desc, &error))
    next = Simulation::Follow(*old, std::move(desc), &pulled, &error);
  if (!next) {
    if (old) {
      fprintf(stderr, "qv: the simulated machine stays as it was: %s\n", error.c_str());
      fflush(stderr);
    }
    return;
  }
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    if (g_world != old) return;  // replaced meanwhile by a Load*
    g_world = std::move(next);
  }
  for (const std::shared_ptr<Board> &board : pulled) board->Pull();
}

bool Install(bool read, WorldDesc desc, std::string *error) {
  if (!read) return false;
  std::shared_ptr<Simulation> world = Simulation::Create(std::move(desc), error);
  if (!world) return false;
  Watch("", FileIdentity());
  std::lock_guard<std::mutex> lock(g_mutex);
  g_world = std::move(world);
  return true;
}

bool SameBoard(const DeviceDesc &a, const DeviceDesc &b) {
  return a.path == b.path && a.eeprom.present == b.eeprom.present && a.eeprom.file == b.eeprom.file;
}

}  // namespace

std::shared_ptr<Simulation> Simulation::Create(WorldDesc desc, std::string *error) {
  std::shared_ptr<Simulation> world(new Simulation());
  world->trace_ = std::make_shared<Trace>();
  if (!desc.tracePath.empty()) {
    std::string why;
    if (!world->trace_->Open(desc.tracePath, &why)) {
      *error = desc.source + ": trace: " + why;
      return nullptr;
    }
  }
  for (size_t i = 0; i < desc.devices.size(); ++i) {
    const DeviceDesc &d = desc.devices[i];
    auto device = std::make_shared<SimDevice>();
    device->desc = d;
    // Boards working at once share the trace: each line says whose it is.
    const std::string tag = desc.devices.size() > 1 ? "[" + std::to_string(i + 1) + "] " : std::string();
    device->board = std::make_shared<Board>(d, world->trace_, tag);
    world->devices_.push_back(std::move(device));
  }
  world->lastTag_ = desc.devices.size();
  world->desc_ = std::move(desc);
  return world;
}

std::shared_ptr<Simulation> Simulation::Follow(const Simulation &old, WorldDesc desc,
                                               std::vector<std::shared_ptr<Board>> *pulled,
                                               std::string *error) {
  std::shared_ptr<Simulation> world(new Simulation());
  world->trace_ = old.trace_;
  world->lastTag_ = old.lastTag_;
  std::vector<char> stays(old.devices_.size(), 0);
  for (DeviceDesc &d : desc.devices) {
    auto device = std::make_shared<SimDevice>();
    for (size_t j = 0; j < old.devices_.size() && !device->board; ++j) {
      if (stays[j] || !SameBoard(old.devices_[j]->desc, d)) continue;
      stays[j] = 1;
      device->board = old.devices_[j]->board;
      d.eeprom.content = old.devices_[j]->desc.eeprom.content;
    }
    // Only a new board's part is read: the others' files are their boards'.
    EepromDesc &e = d.eeprom;
    if (!device->board && e.present) {
      std::string why;
      if (e.file.empty()) {
        e.content.assign(e.size, 0xFF);
      } else if (!LoadEepromFile(e.file, e.size, &e.content, &why)) {
        *error = desc.source + ": " + why;
        return nullptr;
      }
    }
    device->desc = d;
    if (!device->board) {
      const std::string tag = "[" + std::to_string(++world->lastTag_) + "] ";
      device->board = std::make_shared<Board>(d, world->trace_, tag);
    }
    world->devices_.push_back(std::move(device));
  }
  for (size_t j = 0; j < old.devices_.size(); ++j)
    if (!stays[j]) pulled->push_back(old.devices_[j]->board);
  desc.tracePath = old.desc_.tracePath;
  world->desc_ = std::move(desc);
  return world;
}

std::shared_ptr<SimDevice> Simulation::Find(const std::string &path) const {
  for (const std::shared_ptr<SimDevice> &device : devices_)
    if (device->desc.path == path) return device;
  return nullptr;
}

void Simulation::TraceSleep(uint32_t milliseconds) {
  if (trace_->enabled()) trace_->Write(ThreadBoardTag() + "sleep " + std::to_string(milliseconds));
}

std::shared_ptr<Simulation> CurrentWorld() {
  Look(false);
  std::unique_lock<std::mutex> lock(g_mutex);
  if (g_world) return g_world;
  WorldDesc desc;
  std::string error;
  const char *path = getenv("QV_SIM");
  const bool watched = path && path[0] != '\0';
  FileIdentity version;
  // The version before the read: a change during it is seen at the next look.
  if (watched) HostFileIdentity(path, &version);
  bool read = watched ? ReadWorldFile(path, &desc, &error) : BuiltInWorld(&desc, &error);
  if (read) g_world = Simulation::Create(std::move(desc), &error);
  if (g_world) {
    std::shared_ptr<Simulation> world = g_world;
    lock.unlock();
    if (watched) Watch(path, version);
    return world;
  }
  // No world: the caller's call fails. A library never ends the program
  // that loaded it; the reason is said once, for whoever runs it.
  if (!g_told) {
    g_told = true;
    fprintf(stderr, "%s\n", error.c_str());
    fflush(stderr);
  }
  return nullptr;
}

void WatchWorld() {
  Look(false);
}

void WatchWorldNow() {
  Look(true);
}

bool LoadWorldText(const std::string &toml, const std::string &source, const std::string &baseDir,
                   std::string *error) {
  WorldDesc desc;
  bool read = ParseWorld(toml, source, baseDir, &desc, error);
  return Install(read, std::move(desc), error);
}

bool LoadWorldFile(const std::string &path, std::string *error) {
  WorldDesc desc;
  FileIdentity version;
  HostFileIdentity(path, &version);
  bool read = ReadWorldFile(path, &desc, error);
  if (!Install(read, std::move(desc), error)) return false;
  Watch(path, version);
  return true;
}

bool LoadBuiltInWorld(std::string *error) {
  WorldDesc desc;
  bool read = BuiltInWorld(&desc, error);
  return Install(read, std::move(desc), error);
}

void ResetWorld() {
  Watch("", FileIdentity());
  std::lock_guard<std::mutex> lock(g_mutex);
  g_world.reset();
  g_told = false;
}

std::shared_ptr<Board> DeviceBoard(size_t index) {
  std::shared_ptr<Simulation> world = CurrentWorld();
  if (!world || index >= world->devices().size()) return nullptr;
  return world->devices()[index]->board;
}

}  // namespace qvsim
