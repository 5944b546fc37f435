// The world of a machine with one standard board and nothing else.
#include "eeprom_store.h"
#include "host.h"
#include "world.h"

namespace qvsim {

std::string DefaultDevicePath(size_t index) {
  // The interface class is the documented one of video capture devices.
  return "\\\\?\\usb#vid_0000&pid_6250#qvsim&0&" + std::to_string(index + 1) +
         "#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
}

bool BuiltInWorld(WorldDesc *world, std::string *error) {
  *world = WorldDesc();
  world->source = "built-in world";
  DeviceDesc device;
  device.hasName = true;
  device.name = "USB 6250 Video";
  device.path = DefaultDevicePath(0);
  device.chipId = 18;
  device.chipConfig = 0x10;
  device.eeprom.present = true;
  device.eeprom.size = 256;
  std::string state = HostStateHome();
  if (state.empty()) {
    *error = "built-in world: no home folder for the EEPROM file (set HOME or XDG_STATE_HOME)";
    return false;
  }
  device.eeprom.file = state + "/qv/eeprom.bin";
  std::string why;
  if (!LoadEepromFile(device.eeprom.file, device.eeprom.size, &device.eeprom.content, &why)) {
    *error = "built-in world: " + why;
    return false;
  }
  world->devices.push_back(std::move(device));
  return true;
}

}  // namespace qvsim
