#include <stdio.h>
#include <stdlib.h>

#include <mutex>

#include "sim_world.h"

namespace qvsim {
namespace {

std::mutex g_mutex;
std::shared_ptr<Simulation> g_world;
bool g_told = false;  // a bad world's reason is said once, not at every call

bool Install(bool read, WorldDesc desc, std::string *error) {
  if (!read) return false;
  std::shared_ptr<Simulation> world = Simulation::Create(std::move(desc), error);
  if (!world) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_world = std::move(world);
  return true;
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
  world->desc_ = std::move(desc);
  return world;
}

void Simulation::TraceSleep(uint32_t milliseconds) {
  if (trace_->enabled()) trace_->Write(ThreadBoardTag() + "sleep " + std::to_string(milliseconds));
}

std::shared_ptr<Simulation> CurrentWorld() {
  std::unique_lock<std::mutex> lock(g_mutex);
  if (g_world) return g_world;
  WorldDesc desc;
  std::string error;
  const char *path = getenv("QV_SIM");
  bool read =
      path && path[0] != '\0' ? ReadWorldFile(path, &desc, &error) : BuiltInWorld(&desc, &error);
  if (read) g_world = Simulation::Create(std::move(desc), &error);
  if (g_world) return g_world;
  // No world: the caller's call fails. A library never ends the program
  // that loaded it; the reason is said once, for whoever runs it.
  if (!g_told) {
    g_told = true;
    fprintf(stderr, "%s\n", error.c_str());
    fflush(stderr);
  }
  return nullptr;
}

bool LoadWorldText(const std::string &toml, const std::string &source, const std::string &baseDir,
                   std::string *error) {
  WorldDesc desc;
  bool read = ParseWorld(toml, source, baseDir, &desc, error);
  return Install(read, std::move(desc), error);
}

bool LoadWorldFile(const std::string &path, std::string *error) {
  WorldDesc desc;
  bool read = ReadWorldFile(path, &desc, error);
  return Install(read, std::move(desc), error);
}

bool LoadBuiltInWorld(std::string *error) {
  WorldDesc desc;
  bool read = BuiltInWorld(&desc, error);
  return Install(read, std::move(desc), error);
}

void ResetWorld() {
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
