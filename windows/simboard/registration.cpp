#include "registration.h"

#include <stdio.h>

#include <vector>

#include "filter.h"
#include "simboard.h"

namespace qvsim {
namespace {

const char kCategoryInstances[] = "CLSID\\{860BB310-5D01-11d0-BD3B-00A0C911CE86}\\Instance";
// What the last registration wrote under HKLM: one subkey per value, so that
// the next one can take exactly that away.
const char kRecordKey[] = "Software\\QvSimBoard\\Written";

std::string GuidText(REFGUID guid) {
  // The braced text is 38 characters, so 40 bytes hold it with its terminator.
  char text[40];
  snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
           (unsigned long)guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
           guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
           guid.Data4[7]);
  return text;
}

bool Fail(std::string *why, const std::string &what, LONG status) {
  *why = what + ": error " + std::to_string(status);
  return false;
}

bool SetString(HKEY key, const char *name, const std::string &value) {
  // The size of a REG_SZ value includes its terminator, hence the extra byte.
  return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)value.c_str(),
                        (DWORD)value.size() + 1) == ERROR_SUCCESS;
}

std::string GetString(HKEY key, const char *name) {
  char buffer[1024];
  // Registry strings need not be stored with a terminator, so one byte is held back to add it. A
  // missing value, another type or more than 1023 bytes all read as an empty string.
  DWORD size = sizeof buffer - 1, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, (BYTE *)buffer, &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return "";
  buffer[size] = '\0';
  return buffer;
}

// Collects the names before the caller acts on them, because deleting subkeys during an
// enumeration by index would shift the rest and skip some.
std::vector<std::string> SubkeyNames(HKEY key) {
  std::vector<std::string> names;
  char name[256];
  for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
    names.push_back(name);
  return names;
}

bool RegisterClass(const GUID &clsid, const char *description, const std::string &dll,
                   std::string *why) {
  std::string path = "CLSID\\" + GuidText(clsid);
  HKEY key;
  LONG status = RegCreateKeyExA(HKEY_CLASSES_ROOT, (path + "\\InprocServer32").c_str(), 0, nullptr,
                                0, KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return Fail(why, "cannot create HKCR\\" + path, status);
  bool ok = SetString(key, nullptr, dll) && SetString(key, "ThreadingModel", "Both");
  RegCloseKey(key);
  // Creating InprocServer32 also created the class key above it, so opening that key is enough to
  // set the description as its default value.
  if (ok && RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
    ok = SetString(key, nullptr, description);
    RegCloseKey(key);
  }
  if (!ok) *why = "cannot write HKCR\\" + path;
  return ok;
}

// Our device entries are the ones whose class is the simulated filter.
void RemoveDevices() {
  HKEY category;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kCategoryInstances, 0, KEY_READ | KEY_WRITE, &category) !=
      ERROR_SUCCESS)
    return;
  std::string ours = GuidText(CLSID_QvSimBoardFilter);
  for (const std::string &name : SubkeyNames(category)) {
    HKEY entry;
    if (RegOpenKeyExA(category, name.c_str(), 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
    // An entry without a CLSID value reads as empty and so never matches. Case is ignored because
    // GUID text may be written either way.
    bool mine = lstrcmpiA(GetString(entry, "CLSID").c_str(), ours.c_str()) == 0;
    RegCloseKey(entry);
    if (mine) RegDeleteTreeA(category, name.c_str());
  }
  RegCloseKey(category);
}

bool SetWide(HKEY key, const wchar_t *value, const std::string &utf8) {
  // A length of -1 makes the count include the terminator: "Cam" gives 4, and 8 bytes are written.
  // If the conversion fails, the one-character buffer stores an empty string.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(n > 0 ? n : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
  return RegSetValueExW(key, value, 0, REG_SZ, (const BYTE *)wide.c_str(),
                        (DWORD)(wide.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// A device's entry: its place in the world first, as entries enumerate in
// the order of their key names, then a hash of its path, so that a name
// never comes to stand for another board while boards come and go.
std::string EntryName(size_t position, const std::string &path) {
  unsigned long long hash = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : path) hash = (hash ^ c) * 1099511628211ULL;
  char name[48];
  snprintf(name, sizeof name, "QvSimBoard%04u-%016llx", (unsigned)position, hash);
  return name;
}

bool WriteEntry(HKEY category, const std::string &name, const DeviceDesc &d, std::string *why) {
  HKEY key;
  LONG status =
      RegCreateKeyExA(category, name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS)
    return Fail(why, std::string("cannot create HKCR\\") + kCategoryInstances + "\\" + name,
                status);
  // Names and paths are UTF-8 in the world and UTF-16 in the registry; the
  // moniker's property bag reads them from these values, the filter finds
  // its board by the path.
  bool ok = SetString(key, "CLSID", GuidText(CLSID_QvSimBoardFilter)) &&
            SetWide(key, kDeviceValueW, d.path) && SetWide(key, L"DevicePath", d.path);
  if (ok && d.hasName) ok = SetWide(key, L"FriendlyName", d.name);
  if (ok && !d.hasName) RegDeleteValueW(key, L"FriendlyName");
  RegCloseKey(key);
  if (!ok) *why = std::string("cannot write HKCR\\") + kCategoryInstances + "\\" + name;
  return ok;
}

// Brings the entries in step with the world: the entries of boards that
// stay are left in place (an enumeration running meanwhile still finds
// them), those of boards gone are taken away, new ones added.
bool SyncDevices(const WorldDesc &world, std::string *why) {
  HKEY category;
  LONG status = RegCreateKeyExA(HKEY_CLASSES_ROOT, kCategoryInstances, 0, nullptr, 0,
                                KEY_READ | KEY_WRITE, nullptr, &category, nullptr);
  if (status != ERROR_SUCCESS)
    return Fail(why, std::string("cannot create HKCR\\") + kCategoryInstances, status);
  std::vector<std::string> wanted;
  for (size_t i = 0; i < world.devices.size(); ++i)
    wanted.push_back(EntryName(i, world.devices[i].path));
  const std::string ours = GuidText(CLSID_QvSimBoardFilter);
  for (const std::string &name : SubkeyNames(category)) {
    HKEY entry;
    if (RegOpenKeyExA(category, name.c_str(), 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
    const bool mine = lstrcmpiA(GetString(entry, "CLSID").c_str(), ours.c_str()) == 0;
    RegCloseKey(entry);
    bool keep = false;
    for (const std::string &w : wanted) keep = keep || lstrcmpiA(w.c_str(), name.c_str()) == 0;
    if (mine && !keep) RegDeleteTreeA(category, name.c_str());
  }
  bool ok = true;
  for (size_t i = 0; i < world.devices.size() && ok; ++i)
    ok = WriteEntry(category, wanted[i], world.devices[i], why);
  RegCloseKey(category);
  return ok;
}

// Removes the HKLM values of the last registration, then the keys it created
// (deepest first, only when nothing else has come to live in them).
void RemoveValues() {
  HKEY record;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, KEY_READ, &record) != ERROR_SUCCESS) return;
  std::vector<std::string> createdKeys;
  for (const std::string &entry : SubkeyNames(record)) {
    HKEY item;
    if (RegOpenKeyExA(record, entry.c_str(), 0, KEY_READ, &item) != ERROR_SUCCESS) continue;
    std::string path = GetString(item, "Key"), value = GetString(item, "Value");
    if (!GetString(item, "Created").empty()) createdKeys.push_back(path);
    RegCloseKey(item);
    HKEY key;
    if (!path.empty() && RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_WRITE, &key) ==
                             ERROR_SUCCESS) {
      RegDeleteValueA(key, value.c_str());
      RegCloseKey(key);
    }
  }
  RegCloseKey(record);
  // The record's padded numbers follow the order of the notes, and a path's levels are noted top
  // first. Walking backwards therefore removes A\B\C, then A\B, then A, so each parent has lost
  // our subkeys by the time it is tested.
  for (size_t i = createdKeys.size(); i-- > 0;) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, createdKeys[i].c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
      continue;
    // Starting from 1 means a failed query looks like a key in use, and the key is kept.
    DWORD subkeys = 1, values = 1;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (subkeys == 0 && values == 0) RegDeleteKeyA(HKEY_LOCAL_MACHINE, createdKeys[i].c_str());
  }
  // The record goes last, since the loops above depend on it. Dropping it whole also lets the next
  // Recorder number from zero without meeting old entries.
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRecordKey);
}

// Keeps the undo record that RemoveValues reads: one numbered subkey per note, holding the key
// path, the value name and, for a key that did not exist before, a Created mark. Open must succeed
// before Note is called.
class Recorder {
 public:
  bool Open(std::string *why) {
    LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &record_, nullptr);
    return status == ERROR_SUCCESS || Fail(why, std::string("cannot create HKLM\\") + kRecordKey,
                                           status);
  }
  ~Recorder() {
    if (record_) RegCloseKey(record_);
  }
  // Before the write, so that a failed registration is still undone.
  void Note(const std::string &path, const std::string &value, bool created) {
    char name[16];
    snprintf(name, sizeof name, "%06u", next_++);
    HKEY item;
    if (RegCreateKeyExA(record_, name, 0, nullptr, 0, KEY_WRITE, nullptr, &item, nullptr) !=
        ERROR_SUCCESS)
      return;
    SetString(item, "Key", path);
    SetString(item, "Value", value);
    if (created) SetString(item, "Created", "1");
    RegCloseKey(item);
  }

 private:
  HKEY record_ = nullptr;
  unsigned next_ = 0;
};

bool KeyExists(const std::string &path) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool AddValues(const WorldDesc &world, std::string *why) {
  Recorder recorder;
  if (!recorder.Open(why)) return false;
  for (const RegistryKey &k : world.registry) {
    // Each missing level of the path is recorded as created, top first.
    for (size_t at = 0; at != std::string::npos;) {
      // For "Software\X\Y" the levels are "Software", "Software\X" and, once no backslash is left,
      // the whole path, which ends the loop.
      at = k.path.find('\\', at + 1);
      std::string level = k.path.substr(0, at);
      // This test has to precede RegCreateKeyExA, which creates all missing levels at once. Keys
      // that already existed get no Created mark, so removal leaves them in place.
      if (!KeyExists(level)) recorder.Note(level, "", true);
    }
    HKEY key;
    LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, k.path.c_str(), 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return Fail(why, "cannot create HKLM\\" + k.path, status);
    for (const RegistryValue &v : k.values) {
      recorder.Note(k.path, v.name, false);
      status = RegSetValueExA(key, v.name.c_str(), 0, v.type, v.data.data(), (DWORD)v.data.size());
      if (status != ERROR_SUCCESS) {
        RegCloseKey(key);
        return Fail(why, "cannot write HKLM\\" + k.path + "\\" + v.name, status);
      }
    }
    RegCloseKey(key);
  }
  return true;
}

}  // namespace

bool RegisterWorld(const WorldDesc &world, const std::string &dll, std::string *why) {
  UnregisterWorld(why);
  return RegisterClass(CLSID_QvSimBoardFilter, "Simulated QAVRO board", dll, why) &&
         RegisterClass(CLSID_QvSimBoardPage, "Simulated QAVRO board page", dll, why) &&
         SyncDevices(world, why) && AddValues(world, why);
}

namespace {

bool SameRegistry(const std::vector<RegistryKey> &a, const std::vector<RegistryKey> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].path != b[i].path || a[i].values.size() != b[i].values.size()) return false;
    for (size_t j = 0; j < a[i].values.size(); ++j) {
      const RegistryValue &x = a[i].values[j], &y = b[i].values[j];
      if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
    }
  }
  return true;
}

// The same entries: the same devices, place by place, as the entries hold them.
bool SameEntries(const std::vector<DeviceDesc> &a, const std::vector<DeviceDesc> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].path != b[i].path || a[i].hasName != b[i].hasName ||
        (a[i].hasName && a[i].name != b[i].name))
      return false;
  return true;
}

}  // namespace

bool FollowWorld(const WorldDesc &before, const WorldDesc &world, bool *devicesChanged,
                 std::string *why) {
  *devicesChanged = !SameEntries(before.devices, world.devices);
  if (!SyncDevices(world, why)) return false;
  if (SameRegistry(before.registry, world.registry)) return true;
  RemoveValues();
  return AddValues(world, why);
}

namespace {

// A key our registration created and nothing else uses any more goes too:
// an uninstall leaves no empty key of ours behind.
void DeleteIfEmpty(HKEY root, const char *path) {
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD subkeys = 1, values = 1;
  const LONG status =
      RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr);
  RegCloseKey(key);
  if (status == ERROR_SUCCESS && subkeys == 0 && values == 0) RegDeleteKeyA(root, path);
}

}  // namespace

// Devices and values go first, because only their removal can empty the two keys that
// DeleteIfEmpty then tests. Keys that are already missing do not count as failure, so it can run
// when nothing is registered. The result is true in every case and the reason is left untouched.
bool UnregisterWorld(std::string *) {
  RemoveDevices();
  RemoveValues();
  DeleteIfEmpty(HKEY_CLASSES_ROOT, kCategoryInstances);
  DeleteIfEmpty(HKEY_LOCAL_MACHINE, "Software\\QvSimBoard");
  RegDeleteTreeA(HKEY_CLASSES_ROOT, ("CLSID\\" + GuidText(CLSID_QvSimBoardFilter)).c_str());
  RegDeleteTreeA(HKEY_CLASSES_ROOT, ("CLSID\\" + GuidText(CLSID_QvSimBoardPage)).c_str());
  return true;
}

}  // namespace qvsim
