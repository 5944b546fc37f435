// The world of a machine with one standard board and nothing else.
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include "eeprom_store.h"
#include "world.h"

namespace qvsim {
namespace {

// XDG's state folder; a relative XDG_STATE_HOME is invalid and ignored.
std::string StateHome() {
  // Tried in order: XDG_STATE_HOME, HOME, then the password database. An empty result means none
  // was usable, and BuiltInWorld turns it into an error.
  const char *xdg = getenv("XDG_STATE_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char *home = getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/state";
  if (const passwd *pw = getpwuid(getuid()))
    if (pw->pw_dir && pw->pw_dir[0] != '\0') return std::string(pw->pw_dir) + "/.local/state";
  return "";
}

}  // namespace

bool BuiltInWorld(WorldDesc *world, std::string *error) {
  *world = WorldDesc();
  world->source = "built-in world";
  DeviceDesc device;
  device.hasName = true;
  device.name = "USB 6250 Video";
  device.chipId = 18;
  device.chipConfig = 0x10;
  device.eeprom.present = true;
  // An existing file must have exactly this length, or loading fails and so does the whole world.
  device.eeprom.size = 256;
  std::string state = StateHome();
  if (state.empty()) {
    *error = "built-in world: no home folder for the EEPROM file (set HOME or XDG_STATE_HOME)";
    return false;
  }
  device.eeprom.file = state + "/qv/eeprom.bin";
  std::string why;
  // A missing file is no error: the device then starts with 256 bytes of 0xFF.
  if (!LoadEepromFile(device.eeprom.file, device.eeprom.size, &device.eeprom.content, &why)) {
    *error = "built-in world: " + why;
    return false;
  }
  // Added only after the load succeeded, so a failed call leaves the world without devices.
  world->devices.push_back(std::move(device));
  return true;
}

}  // namespace qvsim
