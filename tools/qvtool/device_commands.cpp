// list, and the property, I2C and GPIO access of the demo program.
#include <cstdio>

#include "commands.h"
#include "device_port.h"
#include "device_session.h"
#include "eeprom_transfer.h"
#include "i2c_access.h"

namespace {

// Compared as is with what QueryEeprom and GetI2cDeviceInfo return, so it is the bare Win32
// number; the same error wrapped as an HRESULT, 0x80070015, would not match.
constexpr long kNotReady = 21;
// Looked for in GetLastResult after a GPIO call, even one that reported success.
constexpr long kAccessDenied = 5;

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%x", static_cast<unsigned>(v));
  return b;
}

// Pads to eight digits, so 21 prints as 0x00000015. The mask keeps a negative code at eight digits
// where long is wider than 32 bits.
std::string Code(long code) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%08lx", static_cast<unsigned long>(code) & 0xFFFFFFFFul);
  return b;
}

// `word` counts the command words too: in "prop get ID" the operand is word 2. The caller must
// know that the word exists, as the index is not checked here. Commands call this before
// OPEN_BOARD, so a mistyped number ends in a usage error with no device opened.
bool Number(const CommandLine &cl, size_t word, const char *what, uint32_t *v, ToolOutput &out) {
  if (ParseNumber(cl.words[word], v)) return true;
  out.Error(UsageMistake(cl, std::string(what) + ": not a hexadecimal number: " + cl.words[word]));
  return false;
}

// Callers ask cl.Has first, so that an option left out keeps the caller's default of 0 instead of
// being parsed as an empty text.
bool OptionNumber(const CommandLine &cl, const char *option, uint32_t *v, ToolOutput &out) {
  if (ParseNumber(cl.Value(option), v)) return true;
  out.Error(UsageMistake(cl, std::string(option) + ": not a hexadecimal number: " + cl.Value(option)));
  return false;
}

// The EEPROM as list shows it: signed (and its size by the mirror test),
// unsigned, not ready or absent.
std::string EepromState(CPropertyDevice *device) {
  DevicePort port(device);
  const long code = port.QueryEeprom();
  if (code == kNotReady) return "not ready";
  // Every code other than 0 and 21 counts as absent, whatever the reason for it.
  if (code != 0) return "absent";
  const int words = SignedWords(port);
  if (words == 0) return "unsigned";
  return words == kHalfWords ? "signed 128" : "signed 256";
}

// Goes from the last byte down to the first: bytes 34 12 with n = 2 give 0x12, then 0x1234. With n
// = 0 the result is 0.
uint32_t LittleEndian(const uint8_t *b, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = n; i-- > 0;) v = (v << 8) | b[i];
  return v;
}

// A macro because it declares locals in the calling function and returns from it when no single
// board opens. It needs `cl` and `out` in scope and a function returning int. com comes before
// board so that, destroyed in reverse order, the board is closed while COM is still up.
#define OPEN_BOARD()                                                                    \
  ComSession com;                                                                       \
  BoundBoard board;                                                                     \
  if (const int opened = OpenOneBoard(cl, out, &board)) return opened;                 \
  CPropertyDevice &dev = *board.device

}  // namespace

int RunList(const CommandLine &cl, ToolOutput &out) {
  ComSession com;
  const std::vector<DeviceListing> devices = ListDevices();
  if (devices.empty()) {
    out.Error("no device");
    return kExitNoDevice;
  }
  bool listed = false;
  for (size_t i = 0; i < devices.size(); ++i) {
    const DeviceListing &d = devices[i];
    // Keeps a whole path or a name prefix: --device "Cam" shows both "Cam" and "Cam 2", where
    // OpenOneBoard would prefer the exact name.
    if (cl.hasDevice && d.path != cl.device && d.name.compare(0, cl.device.size(), cl.device) != 0) continue;
    listed = true;
    JsonLine json;
    // A device that does not bind still gets its line, and does not change the exit status.
    if (!d.board.device) {
      json.Add("ok", false).Add("name", d.name).Add("path", d.path).Add("error", "no custom property interface");
      out.Result(d.name + ": no custom property interface" + AtPath(d.path), json);
      continue;
    }
    CPropertyDevice &dev = *d.board.device;
    ULONG chip = 0, config = 0;
    // The two reads stand alone: one that fails shows as "unreadable" and the rest of the line is
    // still reported.
    const bool chipOk = dev.GetPropertyOk(PROP_CHIP_ID, &chip);
    const bool configOk = dev.GetPropertyOk(PROP_CHIP_CONFIG, &config);
    const std::string state = EepromState(&dev);
    json.Add("ok", true).Add("name", d.name).Add("path", d.path);
    json.Add("chip", chipOk ? Hex(chip) : "unreadable").Add("config", configOk ? Hex(config) : "unreadable");
    json.Add("eeprom", state);
    out.Result(d.name + ": chip " + (chipOk ? Hex(chip) : "unreadable") + ", config " +
                   (configOk ? Hex(config) : "unreadable") + ", EEPROM " + state + AtPath(d.path),
               json);
  }
  if (!listed) {
    out.Error("no device named \"" + cl.device + "\"");
    return kExitNoDevice;
  }
  return kExitOk;
}

int RunPropGet(const CommandLine &cl, ToolOutput &out) {
  uint32_t id = 0;
  if (!Number(cl, 2, "ID", &id, out)) return kExitUsage;
  OPEN_BOARD();
  ULONG value = 0;
  if (!dev.GetPropertyOk(id, &value)) {
    out.Error("get " + Hex(id) + " failed: " + Code(dev.GetLastResult()));
    return kExitFailed;
  }
  out.Result(Hex(static_cast<uint32_t>(value)), JsonLine().Add("ok", true).Add("id", Hex(id)).Add("value", Hex(static_cast<uint32_t>(value))));
  return kExitOk;
}

int RunPropSet(const CommandLine &cl, ToolOutput &out) {
  uint32_t id = 0, v = 0;
  if (!Number(cl, 2, "ID", &id, out) || !Number(cl, 3, "VALUE", &v, out)) return kExitUsage;
  OPEN_BOARD();
  // The set call takes a pointer to a ULONG, so it gets a copy; the reply below is made from v.
  ULONG value = v;
  if (!dev.SetPropertyOk(id, &value)) {
    out.Error("set " + Hex(id) + " failed: " + Code(dev.GetLastResult()));
    return kExitFailed;
  }
  out.Result("ok", JsonLine().Add("ok", true).Add("id", Hex(id)).Add("value", Hex(v)));
  return kExitOk;
}

int RunI2cScan(const CommandLine &cl, ToolOutput &out) {
  OPEN_BOARD();
  // No device at an address is an answer; any other failure is the driver's,
  // and a scan the driver failed is no empty bus.
  const long kNotConnected = static_cast<long>(0x8007048FL);
  // A failure does not stop the scan: the remaining addresses are still tried and devices found
  // are printed, then the count and the last code decide the exit status.
  int failed = 0;
  long lastFailure = 0;
  // Even addresses only, 0x00 to 0xFE, which makes the 128 named in the error below.
  for (uint32_t address = 0; address < 0x100; address += 2) {
    ULONG format = 0;
    const long code = dev.GetI2cDeviceInfo(address, &format);
    if (code != 0 && code != kNotReady && code != kNotConnected) {
      ++failed;
      lastFailure = code;
    }
    // Code 21 means a device is there but busy, so it is listed without a format; other nonzero
    // codes print nothing here.
    if (code != 0 && code != kNotReady) continue;
    JsonLine json;
    json.Add("ok", true).Add("address", Hex(address)).Add("ready", code == 0);
    if (code == 0) json.Add("format", Hex(format));
    out.Result(Hex(address) + (code == 0 ? ": format " + Hex(format) : ": not ready"), json);
  }
  if (failed > 0) {
    out.Error("i2c scan: the driver failed at " + std::to_string(failed) + " of 128 addresses (" +
              Code(lastFailure) + ")");
    return kExitFailed;
  }
  return kExitOk;
}

namespace {

// Selects the device and reads its format word; false (said) when not ready.
bool DeviceFormat(CPropertyDevice &dev, uint32_t address, uint32_t *format, ToolOutput &out) {
  // Read into a local first, so *format changes only on success.
  ULONG f = 0;
  const long code = dev.GetI2cDeviceInfo(address, &f);
  if (code == 0) {
    *format = static_cast<uint32_t>(f);
    return true;
  }
  out.Error("I2C device " + Hex(address) + (code == kNotReady ? " not ready" : " not found: " + Code(code)));
  return false;
}

// DEV and --reg as the demo's address and register index fields.
bool ReadTarget(const CommandLine &cl, I2cTarget *target, ToolOutput &out) {
  uint32_t address = 0, reg = 0;
  if (!Number(cl, 2, "DEV", &address, out)) return false;
  // Without --reg the index stays 0 and hasIndex is false, which tells index 0 given from no index
  // at all. The target is usable only when this returns true.
  target->hasIndex = cl.Has("--reg");
  if (target->hasIndex && !OptionNumber(cl, "--reg", &reg, out)) return false;
  target->device = address;
  target->index = reg;
  return true;
}

}  // namespace

int RunI2cRead(const CommandLine &cl, ToolOutput &out) {
  I2cTarget target;
  if (!ReadTarget(cl, &target, out)) return kExitUsage;
  OPEN_BOARD();
  uint32_t format = 0;
  if (!DeviceFormat(dev, target.device, &format, out)) return kExitFailed;
  // The read width is bits 8 to 15 of the format word, the write width bits 16 to 23: 0x00020100
  // reads 1 byte and writes 2. A width is at most 255, so it fits the 256-byte buffer.
  const uint32_t width = (format >> 8) & 0xFF;
  uint8_t data[256] = {};
  if (!ReadI2cTarget(&dev, target, width, data)) {
    out.Error("I2C read failed: " + Code(dev.GetLastResult()));
    return kExitFailed;
  }
  // The value in the first four bytes (fewer when the read width is smaller).
  const bool twoPart = target.hasIndex && target.device == kTwoPartI2cDevice;
  // Limited to 4 because the value is 32 bits. A width of 2 with bytes 34 12 shows 0x1234; the
  // two-part device with an index takes four bytes whatever its format says.
  const uint32_t value = LittleEndian(data, twoPart || width > 4 ? 4 : width);
  out.Result(Hex(value), JsonLine().Add("ok", true).Add("address", Hex(target.device)).Add("value", Hex(value)));
  return kExitOk;
}

int RunI2cWrite(const CommandLine &cl, ToolOutput &out) {
  I2cTarget target;
  uint32_t value = 0;
  if (!ReadTarget(cl, &target, out) || !Number(cl, 3, "VALUE", &value, out)) return kExitUsage;
  OPEN_BOARD();
  uint32_t format = 0;
  if (!DeviceFormat(dev, target.device, &format, out)) return kExitFailed;
  const uint32_t width = (format >> 16) & 0xFF;
  uint8_t data[256] = {};
  // Lowest byte first, the reverse of LittleEndian: 0x1234 becomes 34 12 00 00. The rest of the
  // buffer stays zero.
  for (uint32_t i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(value >> (8 * i));
  // A width-5 write without --reg: the demo's empty leading-byte field, 0.
  if (!WriteI2cTarget(&dev, target, width, 0, data)) {
    out.Error("I2C write failed: " + Code(dev.GetLastResult()));
    return kExitFailed;
  }
  out.Result("ok", JsonLine().Add("ok", true).Add("address", Hex(target.device)).Add("value", Hex(value)));
  return kExitOk;
}

int RunGpioRead(const CommandLine &cl, ToolOutput &out) {
  OPEN_BOARD();
  uint8_t value[4] = {0, 0, 0, 0};
  // The call can report success while the last result is access denied, so both are tested;
  // otherwise the zeros set above could be shown as a reading.
  if (!dev.ReadGpioOk(value) || dev.GetLastResult() == kAccessDenied) {
    out.Error("GPIO read failed: " + Code(dev.GetLastResult()));
    return kExitFailed;
  }
  out.Result(Hex(value[0]), JsonLine().Add("ok", true).Add("value", Hex(value[0])));
  return kExitOk;
}

int RunGpioWrite(const CommandLine &cl, ToolOutput &out) {
  uint32_t value = 0, mask = 0;
  if (!Number(cl, 2, "VALUE", &value, out)) return kExitUsage;
  if (cl.Has("--mask") && !OptionNumber(cl, "--mask", &mask, out)) return kExitUsage;
  OPEN_BOARD();
  // Sent on every write, as 0 when --mask is left out, and before the data. Only a negative result
  // is a failure.
  if (dev.SetGpioMask(mask) < 0) {
    out.Error("GPIO mask failed: " + Code(dev.GetLastResult()));
    return kExitFailed;
  }
  // Only the low byte of VALUE goes out, in the first of the four bytes.
  uint8_t data[4] = {static_cast<uint8_t>(value), 0, 0, 0};
  if (!dev.WriteGpioOk(data) || dev.GetLastResult() == kAccessDenied) {
    out.Error(dev.GetLastResult() == kAccessDenied ? "GPIO access refused by the mask"
                                                   : "GPIO write failed: " + Code(dev.GetLastResult()));
    return kExitFailed;
  }
  out.Result("ok", JsonLine().Add("ok", true).Add("value", Hex(value)));
  return kExitOk;
}
