// The process's simulated world: what the registry, the device enumerator and
// Sleep's trace consult. Loaded on first use from the world file named by
// QV_SIM (unset or empty: the built-in world). A bad world file prints one
// line "FILE:LINE: KEY: what" on stderr and ends the process with status 2.
//
// The world file is watched while the program runs, as a hub whose boards
// come and go: a new version of it (best a new file renamed over it) changes
// the machine within kWorldLookMs plus the next call that consults the world.
// A device whose path is new is a board plugged in; a device gone from the
// file is a board pulled: it leaves the enumeration and every call of its
// filters fails with 0x80070001. A device whose path and EEPROM file stay is
// the same board and keeps its state (registers, EEPROM, faults left, call
// count); one whose EEPROM file changed is another board at that port. The
// registry follows the new version; the trace stays the first version's. A
// bad new version is said on stderr once and changes nothing.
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

// At most this long between two looks at the world file.
const int kWorldLookMs = 50;

class Simulation {
 public:
  // Opens the trace and builds the boards; false with the reason in *error.
  static std::shared_ptr<Simulation> Create(WorldDesc desc, std::string *error);
  // The world of `desc` (as ReadWorldLayout gives it) after `old`: the
  // boards that stay are old's, the ones that left are added to *pulled (not
  // pulled yet), new ones are made with what their EEPROM files hold. Null,
  // with the reason, when a new board's file cannot be read.
  static std::shared_ptr<Simulation> Follow(const Simulation &old, WorldDesc desc,
                                            std::vector<std::shared_ptr<Board>> *pulled,
                                            std::string *error);

  // The device at `path`, or null.
  std::shared_ptr<SimDevice> Find(const std::string &path) const;

  const WorldDesc &desc() const { return desc_; }
  const std::vector<std::shared_ptr<SimDevice>> &devices() const { return devices_; }
  // The line "sleep N" when the world has a trace.
  void TraceSleep(uint32_t milliseconds);

 private:
  Simulation() = default;
  WorldDesc desc_;
  std::shared_ptr<Trace> trace_;
  std::vector<std::shared_ptr<SimDevice>> devices_;
  size_t lastTag_ = 0;  // boards plugged in later take the next number
};

// The current world, loading it first if need be, after a look at the world
// file when one is due; nullptr when it cannot be loaded (the reason said
// once on standard error): every call made on it fails.
std::shared_ptr<Simulation> CurrentWorld();

// A look at the world file when one is due: cheap when not (a clock read).
// Every driver call makes one, so that a pulled board fails at once.
void WatchWorld();
// A look now, due or not: for a device that the caller knows is there
// before this process has seen it.
void WatchWorldNow();

// Replace the current world; on failure it is left as it was. Only
// LoadWorldFile's world is watched.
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
