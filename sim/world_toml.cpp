// The world file reader: the project's only user of toml++, kept in this one
// file because the library is slow to compile. Every key has one meaning and
// one type; anything else is an error naming the file, the line and the key.
//
//   trace = "trace.log"                       path, relative to the world file
//   [registry."Key\\Path"]                    values of HKEY_LOCAL_MACHINE\Key\Path:
//   Name = "text"                               REG_SZ, stored with its terminator
//   Raw = [0x41, 0x42]                          REG_BINARY, exactly these bytes
//                                               (integers 0 to 255; no terminator added)
//   Word = 0x10                                 REG_DWORD (0 to 0xffffffff), little-endian
//   [[device]]  name, path (default: one made from the position; no two alike),
//               bind, custom_property, chip_id, chip_config, unplug_after
//   [device.eeprom]  size (128 or 256, default 256), file, ready
//   [[device.i2c]]  address (required), format (default 0x010101), ready
//   [[device.fault]]  call ("get"/"set", default both), property (default any),
//                     sub_address (default any), after (default 0), times (default 1),
//                     result (default E_FAIL; 0 or another success code: the call
//                     is acknowledged and not carried out: a set writes nothing
//                     the part keeps, a get fills nothing in)
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <sstream>
#include <toml++/toml.h>

#include "eeprom_store.h"
#include "host.h"
#include "world.h"

namespace qvsim {
namespace {

// The type numbers are spelled out so that this reader needs no Windows header.
const uint32_t kRegSz = 1, kRegBinary = 3, kRegDword = 4;  // winreg.h's values
const uint8_t kEepromAddress = 0xA0;
// These texts are passed as Integer's `range` and must agree with the bounds given beside them.
const char kUint32[] = "must be 0 to 0xffffffff";
const char kByte[] = "must be 0 to 255";
const char kNotNegative[] = "must not be negative";

// Takes an int64_t because a uint8_t would go into the stream as a character. 160 gives "0xa0".
std::string Hex(int64_t v) {
  std::ostringstream s;
  s << "0x" << std::hex << v;
  return s.str();
}

// Folds only the ASCII letters, whatever the locale: "Run" equals "RUN", while the bytes of other
// UTF-8 characters must match exactly.
bool SameLetters(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 'A' && x <= 'Z') x = (unsigned char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = (unsigned char)(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A message is one line, but toml++ quotes the character it stopped at and
// keys and paths may hold any character: control characters are shown as
// escapes.
std::string OneLine(const std::string &text) {
  std::string out;
  for (char c : text) {
    // Where char is signed, a UTF-8 byte of 0x80 or more is negative; as unsigned it is not
    // mistaken for a control character and passes through unchanged.
    const unsigned char u = (unsigned char)c;
    if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20 || u == 0x7F) {
      static const char kDigits[] = "0123456789abcdef";
      // The two halves of the byte pick the digits: 0x1b gives 1 and 11, written as \x1b.
      out += "\\x";
      out += kDigits[u >> 4];
      out += kDigits[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Walks the parsed TOML tree and fills a WorldDesc. Each method returns false as soon as something
// is wrong, with the message already in *error_, and its caller passes the false on, so the first
// error found is the one reported. A key that is absent leaves the default from world.h in place.
class Reader {
 public:
  Reader(const std::string &source, const std::string &baseDir, std::string *error, bool contents)
      : source_(source), baseDir_(baseDir), error_(error), contents_(contents) {}

  // Returns false so that a check can report and leave in one statement. The whole message goes
  // through OneLine, because the source name and the key may hold control characters too.
  bool Fail(const toml::source_region &where, const std::string &key, const std::string &what) {
    *error_ = OneLine(source_ + ":" + std::to_string(where.begin.line) + ": " + key + ": " + what);
    return false;
  }

  // Every key of `table` must be one of `known`.
  template <size_t N>
  bool OnlyKnown(const toml::table &table, const std::string &prefix,
                 const char *const (&known)[N]) {
    // N comes from the array itself, so adding a name to a kKeys list is enough to have it
    // accepted here. The prefix serves only the message.
    for (auto &&[key, node] : table) {
      bool found = false;
      for (const char *k : known) found = found || key.str() == k;
      if (!found) return Fail(key.source(), prefix + std::string(key.str()), "unknown key");
    }
    return true;
  }

  // `range` says what is allowed, e.g. "must be 0 to 255".
  bool Integer(const toml::node &node, const std::string &key, int64_t lo, int64_t hi,
               const char *range, int64_t *out) {
    // The TOML type must match: 1.0 and "1" are refused. Both bounds are inclusive, and *out is
    // written only on success.
    if (!node.is_integer()) return Fail(node.source(), key, "must be an integer");
    int64_t v = node.as_integer()->get();
    if (v < lo || v > hi) return Fail(node.source(), key, range);
    *out = v;
    return true;
  }

  bool Bool(const toml::node &node, const std::string &key, bool *out) {
    if (!node.is_boolean()) return Fail(node.source(), key, "must be true or false");
    *out = node.as_boolean()->get();
    return true;
  }

  bool String(const toml::node &node, const std::string &key, std::string *out) {
    if (!node.is_string()) return Fail(node.source(), key, "must be a string");
    *out = node.as_string()->get();
    return true;
  }

  // An absolute path is kept as given, any other is put below baseDir_. An empty one is refused,
  // since joining it would name the folder itself.
  bool Path(const toml::node &node, const std::string &key, std::string *out) {
    std::string p;
    if (!String(node, key, &p)) return false;
    if (p.empty()) return Fail(node.source(), key, "must not be empty");
    *out = HostIsAbsolute(p) ? p : baseDir_ + "/" + p;
    return true;
  }

  bool Uint32(const toml::table &t, const char *name, const std::string &prefix, uint32_t *out) {
    const toml::node *n = t.get(name);
    // Starting from the current *out makes an absent key write the default back. A value that is
    // present has passed the range check, so the narrowing below loses nothing.
    int64_t v = *out;
    if (n && !Integer(*n, prefix + name, 0, 0xFFFFFFFFLL, kUint32, &v)) return false;
    *out = (uint32_t)v;
    return true;
  }

  bool OptionalBool(const toml::table &t, const char *name, const std::string &prefix, bool *out) {
    const toml::node *n = t.get(name);
    // An absent key counts as success and leaves *out alone.
    return !n || Bool(*n, prefix + name, out);
  }

  // Fills *world from the root table. On failure *world may be partly filled, so it is of use only
  // after true.
  bool World(const toml::table &root, WorldDesc *world) {
    static const char *const kKeys[] = {"trace", "registry", "device"};
    if (!OnlyKnown(root, "", kKeys)) return false;
    if (const toml::node *n = root.get("trace")) {
      if (!Path(*n, "trace", &world->tracePath)) return false;
      // A trial open, so that a trace that cannot be written is reported with the line of its key.
      // Append mode creates a missing file and keeps the content of an existing one; the
      // descriptor is closed at once, as Simulation::Create opens the trace for itself.
      int fd = HostOpen(world->tracePath, FileMode::Append);
      if (fd < 0)
        return Fail(n->source(), "trace",
                    "cannot open " + world->tracePath + ": " + strerror(errno));
      close(fd);
    }
    if (const toml::node *n = root.get("registry")) {
      if (!n->is_table()) return Fail(n->source(), "registry", "must be a table of keys");
      if (!Registry(*n->as_table(), world)) return false;
    }
    if (const toml::node *n = root.get("device")) {
      // Once this holds, every element is a table, so the as_table() calls below cannot give null.
      if (!n->is_array_of_tables())
        return Fail(n->source(), "device", "must be an array of tables ([[device]])");
      for (const toml::node &d : *n->as_array()) {
        // The entry is added first and filled in place. The reference stays valid through this
        // pass, because the vector grows again only in the next one.
        world->devices.emplace_back();
        DeviceDesc &device = world->devices.back();
        if (!Device(*d.as_table(), &device)) return false;
        if (const toml::node *given = d.as_table()->get("path")) {
          // The bound i + 1 leaves out the last entry, which is the device just read: with three
          // devices, entries 0 and 1 are compared. The message counts devices from 1.
          for (size_t i = 0; i + 1 < world->devices.size(); ++i) {
            if (world->devices[i].path == device.path)
              return Fail(given->source(), "device.path",
                          "is already the path of device " + std::to_string(i + 1));
          }
        }
      }
      // Default paths after all given ones, each unlike every other.
      for (size_t i = 0; i < world->devices.size(); ++i) {
        // An empty path can only mean that the key was absent, since Device refuses an empty
        // string.
        if (!world->devices[i].path.empty()) continue;
        // The search starts at the device's own position. If the first device was given the path
        // that position 1 would yield, the second finds k = 1 taken and gets k = 2. It ends
        // because each k makes a different path and the devices are finite in number.
        for (size_t k = i;; ++k) {
          const std::string candidate = DefaultDevicePath(k);
          bool taken = false;
          // Devices still waiting for a path hold an empty string here and match no candidate.
          for (const DeviceDesc &other : world->devices) taken = taken || other.path == candidate;
          if (!taken) {
            world->devices[i].path = candidate;
            break;
          }
        }
      }
    }
    return true;
  }

  // Registry names compare without letter case; of two that clash, the later
  // one is reported. The key is shown as `before` NAME `after`.
  bool Clash(const std::string &before, const std::string &after, const std::string &mine,
             const toml::source_region &mineAt, const std::string &theirs,
             const toml::source_region &theirsAt, const char *what) {
    bool mineLater = mineAt.begin.line >= theirsAt.begin.line;
    const std::string &later = mineLater ? mine : theirs, &earlier = mineLater ? theirs : mine;
    return Fail(mineLater ? mineAt : theirsAt, before + later + after,
                std::string(what) + " as \"" + earlier + "\"");
  }

  bool Registry(const toml::table &keys, WorldDesc *world) {
    // Runs in step with world->registry: entry i is where key i was named. This needs the registry
    // to be empty on entry, which Parse sees to by resetting the world.
    std::vector<toml::source_region> keyLines;
    for (auto &&[keyName, keyNode] : keys) {
      std::string path(keyName.str());
      std::string prefix = "registry.\"" + path + "\"";
      if (!keyNode.is_table()) return Fail(keyNode.source(), prefix, "must be a table of values");
      // TOML itself refuses only exact duplicates, so keys that differ in letter case alone must
      // be caught here.
      for (size_t i = 0; i < world->registry.size(); ++i)
        if (SameLetters(world->registry[i].path, path))
          return Clash("registry.\"", "\"", path, keyName.source(), world->registry[i].path,
                       keyLines[i], "same key");
      RegistryKey key;
      key.path = path;
      // In step with key.values, in the same way.
      std::vector<toml::source_region> valueLines;
      for (auto &&[valueName, valueNode] : *keyNode.as_table()) {
        RegistryValue value;
        value.name = std::string(valueName.str());
        std::string where = prefix + "." + value.name;
        for (size_t i = 0; i < key.values.size(); ++i)
          if (SameLetters(key.values[i].name, value.name))
            return Clash(prefix + ".", "", value.name, valueName.source(), key.values[i].name,
                         valueLines[i], "same value");
        if (!Value(valueNode, where, &value)) return false;
        key.values.push_back(std::move(value));
        valueLines.push_back(valueName.source());
      }
      world->registry.push_back(std::move(key));
      keyLines.push_back(keyName.source());
    }
    return true;
  }

  // The TOML type picks the registry type: string, integer or array. Anything else, such as a
  // boolean, a float or a nested table, is refused.
  bool Value(const toml::node &node, const std::string &where, RegistryValue *value) {
    if (node.is_string()) {
      const std::string &text = node.as_string()->get();
      value->type = kRegSz;
      value->data.assign(text.begin(), text.end());
      // The terminator counts as data: "ab" is stored as 61 62 00.
      value->data.push_back(0);
      return true;
    }
    if (node.is_integer()) {
      int64_t v;
      if (!Integer(node, where, 0, 0xFFFFFFFFLL, kUint32, &v)) return false;
      value->type = kRegDword;
      // Lowest byte first, whatever the host's byte order: 0x10 becomes 10 00 00 00.
      for (int i = 0; i < 4; ++i) value->data.push_back((uint8_t)(v >> (8 * i)));
      return true;
    }
    if (node.is_array()) {
      value->type = kRegBinary;
      for (const toml::node &b : *node.as_array()) {
        // An element that is no integer becomes -1 and so fails the same range check. An empty
        // array passes and gives a value without bytes.
        int64_t v = b.is_integer() ? b.as_integer()->get() : -1;
        if (v < 0 || v > 255) return Fail(b.source(), where, "bytes must be integers 0 to 255");
        value->data.push_back((uint8_t)v);
      }
      return true;
    }
    return Fail(node.source(), where, "must be a string, an array of bytes or an integer");
  }

  // Fills one device from its [[device]] table. Whether its path is unique, and the default path,
  // are left to World, which sees all the devices.
  bool Device(const toml::table &t, DeviceDesc *d) {
    static const char *const kKeys[] = {"name",    "path",        "bind",        "custom_property",
                                        "chip_id", "chip_config", "unplug_after",
                                        "eeprom",  "i2c",         "fault"};
    if (!OnlyKnown(t, "device.", kKeys)) return false;
    if (const toml::node *n = t.get("name")) {
      if (!String(*n, "device.name", &d->name)) return false;
      // Kept apart from the text, so that name = "" is a device with an empty name and not one
      // whose name cannot be read.
      d->hasName = true;
    }
    if (const toml::node *n = t.get("path")) {
      if (!String(*n, "device.path", &d->path)) return false;
      if (d->path.empty()) return Fail(n->source(), "device.path", "must not be empty");
    }
    if (!OptionalBool(t, "bind", "device.", &d->bind) ||
        !OptionalBool(t, "custom_property", "device.", &d->customProperty) ||
        !Uint32(t, "chip_id", "device.", &d->chipId) ||
        !Uint32(t, "chip_config", "device.", &d->chipConfig))
      return false;
    if (const toml::node *n = t.get("unplug_after")) {
      int64_t v;
      // The TOML integer is signed and 64 bits wide, so only a negative number can fail here. A 0
      // means the same as leaving the key out.
      if (!Integer(*n, "device.unplug_after", 0, INT64_MAX, kNotNegative, &v)) return false;
      d->unplugAfter = (uint64_t)v;
    }
    // Must come before the i2c tables: I2c looks at eeprom.present to decide whether address 0xA0
    // is taken.
    if (const toml::node *n = t.get("eeprom")) {
      if (!n->is_table()) return Fail(n->source(), "device.eeprom", "must be a table");
      if (!Eeprom(*n->as_table(), &d->eeprom)) return false;
    }
    if (const toml::node *n = t.get("i2c")) {
      if (!n->is_array_of_tables())
        return Fail(n->source(), "device.i2c", "must be an array of tables ([[device.i2c]])");
      for (const toml::node &e : *n->as_array())
        if (!I2c(*e.as_table(), d)) return false;
    }
    if (const toml::node *n = t.get("fault")) {
      if (!n->is_array_of_tables())
        return Fail(n->source(), "device.fault", "must be an array of tables ([[device.fault]])");
      for (const toml::node &e : *n->as_array()) {
        // The new entry starts with the defaults of FaultDesc, so an empty table means any call,
        // any property, one failure, E_FAIL.
        d->faults.emplace_back();
        if (!Fault(*e.as_table(), &d->faults.back())) return false;
      }
    }
    return true;
  }

  bool Eeprom(const toml::table &t, EepromDesc *e) {
    static const char *const kKeys[] = {"size", "file", "ready"};
    if (!OnlyKnown(t, "device.eeprom.", kKeys)) return false;
    // The table's presence is what puts the part on the board: an empty [device.eeprom] gives a
    // blank one of 256 bytes.
    e->present = true;
    if (const toml::node *n = t.get("size")) {
      if (!n->is_integer()) return Fail(n->source(), "device.eeprom.size", "must be an integer");
      int64_t v = n->as_integer()->get();
      // Checked before the file is looked at, because both LoadEepromFile and the blank content
      // depend on e->size.
      if (v != 128 && v != 256)
        return Fail(n->source(), "device.eeprom.size", "must be 128 or 256");
      e->size = (unsigned)v;
    }
    if (!OptionalBool(t, "ready", "device.eeprom.", &e->ready)) return false;
    if (const toml::node *n = t.get("file")) {
      std::string why;
      if (!Path(*n, "device.eeprom.file", &e->file)) return false;
      // With contents_ false the content stays empty; Simulation::Follow then takes it from the
      // board that stays, or loads the file for a new board.
      if (contents_ && !LoadEepromFile(e->file, e->size, &e->content, &why))
        return Fail(n->source(), "device.eeprom.file", why);
    } else {
      // With no file there is nothing to read from disk, so the blank content is set whatever
      // contents_ says.
      e->content.assign(e->size, 0xFF);
    }
    return true;
  }

  bool I2c(const toml::table &t, DeviceDesc *d) {
    static const char *const kKeys[] = {"address", "format", "ready"};
    if (!OnlyKnown(t, "device.i2c.", kKeys)) return false;
    // Filled apart and added only when every key was accepted.
    I2cDeviceDesc desc;
    const toml::node *a = t.get("address");
    // There is no node to point at, so the message gives the line of the table.
    if (!a) return Fail(t.source(), "device.i2c.address", "missing");
    int64_t address;
    if (!Integer(*a, "device.i2c.address", 0, 255, kByte, &address)) return false;
    // Without an [device.eeprom] table nothing else holds 0xA0, and an I2C device may be declared
    // there.
    if (address == kEepromAddress && d->eeprom.present)
      return Fail(a->source(), "device.i2c.address", "0xa0 is the EEPROM's address");
    // Only this board's list is searched; two boards may each have a device at the same address.
    for (const I2cDeviceDesc &other : d->i2c)
      if (other.address == address)
        return Fail(a->source(), "device.i2c.address", Hex(address) + " is already taken");
    desc.address = (uint8_t)address;
    if (!Uint32(t, "format", "device.i2c.", &desc.format) ||
        !OptionalBool(t, "ready", "device.i2c.", &desc.ready))
      return false;
    d->i2c.push_back(desc);
    return true;
  }

  bool Fault(const toml::table &t, FaultDesc *f) {
    static const char *const kKeys[] = {"call", "property", "sub_address", "after", "times",
                                              "result"};
    if (!OnlyKnown(t, "device.fault.", kKeys)) return false;
    if (const toml::node *n = t.get("call")) {
      std::string call;
      if (!String(*n, "device.fault.call", &call)) return false;
      if (call != "get" && call != "set")
        return Fail(n->source(), "device.fault.call", "must be \"get\" or \"set\"");
      // Without the key, the default FaultAnyCall stays and both kinds of call match.
      f->call = call == "get" ? FaultGet : FaultSet;
    }
    int64_t v;
    if (const toml::node *n = t.get("property")) {
      if (!Integer(*n, "device.fault.property", 0, 0xFFFFFFFFLL, kUint32, &v)) return false;
      // The key's presence ends the wildcard, so property = 0 means property 0 and not any
      // property. sub_address below works the same way.
      f->anyProperty = false;
      f->property = (uint32_t)v;
    }
    if (const toml::node *n = t.get("sub_address")) {
      if (!Integer(*n, "device.fault.sub_address", 0, 255, kByte, &v)) return false;
      f->anySubAddress = false;
      f->subAddress = (uint8_t)v;
    }
    if (const toml::node *n = t.get("after")) {
      if (!Integer(*n, "device.fault.after", 0, INT64_MAX, kNotNegative, &v)) return false;
      f->after = (uint64_t)v;
    }
    if (const toml::node *n = t.get("times")) {
      if (!Integer(*n, "device.fault.times", 0, INT64_MAX, kNotNegative, &v)) return false;
      f->times = (uint64_t)v;
    }
    if (const toml::node *n = t.get("result")) {
      // The range covers both spellings of a 32-bit result, signed and unsigned: -2147467259 and
      // 0x80004005 are both accepted.
      if (!Integer(*n, "device.fault.result", INT32_MIN, 0xFFFFFFFFLL, "must be a 32-bit value",
                   &v))
        return false;
      // Going through uint32_t keeps the low 32 bits, so both spellings end as the same value:
      // 0x80004005 is stored as -2147467259.
      f->result = (int32_t)(uint32_t)v;
    }
    return true;
  }

 private:
  std::string source_;
  std::string baseDir_;
  // Borrowed from the caller, and must outlive the Reader.
  std::string *error_;
  bool contents_;  // false: EEPROM files are named, not read
};

// The common end of the three public readers. The world is reset first, so nothing of an earlier
// one remains, whether this succeeds or not.
bool Parse(const std::string &text, const std::string &source, const std::string &baseDir,
           bool contents, WorldDesc *world, std::string *error) {
  *world = WorldDesc();
  // Kept in the world as well, since Simulation names it in errors found after the reading.
  world->source = source;
  toml::table root;
  // toml++ reports a syntax error by throwing; it is turned into a message and false here, because
  // the callers expect a result and not an exception.
  try {
    root = toml::parse(text, source);
  } catch (const toml::parse_error &e) {
    *error = source + ":" + std::to_string(e.source().begin.line) + ": " +
             OneLine(std::string(e.description()));
    return false;
  }
  Reader reader(source, baseDir, error, contents);
  return reader.World(root, world);
}

// Reads the whole file into memory, works out the folder for its relative paths and hands both to
// Parse.
bool Read(const std::string &path, bool contents, WorldDesc *world, std::string *error) {
  std::string text;
  int fd = HostOpen(path, FileMode::Read);
  // Saved at once, since later calls may change errno. From here on err alone tells whether
  // reading failed.
  int err = fd < 0 ? errno : 0;
  // Skipped altogether when the open failed.
  while (fd >= 0) {
    char chunk[4096];
    ssize_t n = read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal is tried again and must not be recorded as an error, so this
    // test comes before the next.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    // Ends the loop at the end of the file (0, err still 0) as well as on an error.
    if (n <= 0) break;
    text.append(chunk, (size_t)n);
  }
  // Closed before err is looked at, so that the descriptor is released on the failing path too.
  if (fd >= 0) close(fd);
  if (err != 0) {
    *error = path + ": cannot read: " + strerror(err);
    return false;
  }
  std::string dir = ".";
  size_t slash = HostLastSeparator(path);
  // "worlds/a.toml" gives "worlds"; "/a.toml" has its separator at 0 and keeps it, giving "/" and
  // not an empty string; a bare "a.toml" stays with ".".
  if (slash != std::string::npos) dir = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
  // Made absolute now, so that a later change of the current folder does not move the trace or the
  // EEPROM files: "worlds" read from /srv becomes "/srv/worlds".
  if (!HostIsAbsolute(dir)) dir = HostCurrentFolder() + "/" + dir;
  return Parse(text, path, dir, contents, world, error);
}

}  // namespace

// Loads the EEPROM files too. Relative paths depend on baseDir just as the caller gives it; it is
// not made absolute here.
bool ParseWorld(const std::string &text, const std::string &source, const std::string &baseDir,
                WorldDesc *world, std::string *error) {
  return Parse(text, source, baseDir, true, world, error);
}

bool ReadWorldFile(const std::string &path, WorldDesc *world, std::string *error) {
  return Read(path, true, world, error);
}

// Look uses this on a changed world file, then Simulation::Follow reads the EEPROM files of the
// new boards alone.
bool ReadWorldLayout(const std::string &path, WorldDesc *world, std::string *error) {
  return Read(path, false, world, error);
}

}  // namespace qvsim
