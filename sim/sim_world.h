// The process's simulated world: what the registry, the device enumerator and
// Sleep's trace consult. Loaded on first use from the world file named by
// QV_SIM (unset or empty: the built-in world) and kept for the process. A bad
// world file prints one line "FILE:LINE: KEY: what" on stderr and ends the
// process with status 2.
//
// Tests replace the world with the Load* functions, which return the same
// message instead of exiting, and inspect the boards through Device().
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "trace.h"
#include "world.h"

namespace qvsim {

// A video input device: how it enumerates, and its board. Filters bound to it
// share the board, which lives as long as the last of them.
struct SimDevice {
  DeviceDesc desc;  // as loaded; the EEPROM content in it is the initial one
  std::shared_ptr<Board> board;
};

class Simulation {
 public:
  // Opens the trace and builds the boards; false with the reason in *error.
  static std::shared_ptr<Simulation> Create(WorldDesc desc, std::string *error);

  const WorldDesc &desc() const { return desc_; }
  const std::vector<std::shared_ptr<SimDevice>> &devices() const { return devices_; }
  // The line "sleep N" when the world has a trace.
  void TraceSleep(uint32_t milliseconds);

 private:
  Simulation() = default;
  WorldDesc desc_;
  std::shared_ptr<Trace> trace_;
  std::vector<std::shared_ptr<SimDevice>> devices_;
};

// The current world, loading it first if need be; nullptr when it cannot be
// loaded (the reason said once on standard error): every call made on it fails.
std::shared_ptr<Simulation> CurrentWorld();

// Replace the current world; on failure it is left as it was.
bool LoadWorldText(const std::string &toml, const std::string &source, const std::string &baseDir,
                   std::string *error);
bool LoadWorldFile(const std::string &path, std::string *error);
bool LoadBuiltInWorld(std::string *error);
// Forgets the current world; the next use loads it from QV_SIM again.
void ResetWorld();

// The board of the current world's device `index` (in enumeration order), or
// null.
std::shared_ptr<Board> DeviceBoard(size_t index);

}  // namespace qvsim
