// The registry of the simulated world, read only. An open key is a small
// integer handle mapped to its path below HKEY_LOCAL_MACHINE; handles that
// were never opened (or are closed) are refused, never followed.
#include <string.h>

#include <map>
#include <mutex>
#include <string>

#include <windows.h>

#include "sim_world.h"

namespace {

// Guards g_open and g_nextHandle. Resolve locks it and lets go before returning, so callers lock
// only afterwards; calling Resolve with it held would deadlock.
std::mutex g_mutex;
std::map<uintptr_t, std::string> g_open;  // handle -> key path
uintptr_t g_nextHandle = 0x1000;          // far below the predefined keys' values

enum class Base { Machine, Empty, Open, Invalid };

// Resolves a handle to the path it stands for (only for Machine and Open).
Base Resolve(HKEY key, std::string *path) {
  if (key == HKEY_LOCAL_MACHINE) {
    path->clear();
    return Base::Machine;
  }
  if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_USERS ||
      key == HKEY_PERFORMANCE_DATA || key == HKEY_CURRENT_CONFIG)
    return Base::Empty;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_open.find(reinterpret_cast<uintptr_t>(key));
  if (it == g_open.end()) return Base::Invalid;
  *path = it->second;
  return Base::Open;
}

char Fold(char c) {
  return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

bool SameName(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// A key exists when the world names it or a key below it.
bool KeyExists(const qvsim::WorldDesc &world, const std::string &path) {
  if (path.empty()) return true;
  for (const qvsim::RegistryKey &key : world.registry) {
    if (SameName(key.path, path)) return true;
    // The backslash test keeps matches on whole components: "A\B" exists because of "A\B\C", but
    // not because of "A\BC".
    if (key.path.size() > path.size() && key.path[path.size()] == '\\' &&
        SameName(key.path.substr(0, path.size()), path))
      return true;
  }
  return false;
}

// The result points into world and is good only while that world lives. A path listed twice is
// searched in both entries, and the first matching value wins.
const qvsim::RegistryValue *FindValue(const qvsim::WorldDesc &world, const std::string &path,
                                      const std::string &name) {
  for (const qvsim::RegistryKey &key : world.registry) {
    if (!SameName(key.path, path)) continue;
    for (const qvsim::RegistryValue &value : key.values)
      if (SameName(value.name, name)) return &value;
  }
  return nullptr;
}

}  // namespace

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired,
                             PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = NULL;
  std::string path;
  switch (Resolve(hKey, &path)) {
    case Base::Invalid:
      return ERROR_INVALID_HANDLE;
    case Base::Empty:
      return ERROR_FILE_NOT_FOUND;
    default:
      break;
  }
  if (samDesired & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK))
    return ERROR_ACCESS_DENIED;
  if (lpSubKey && lpSubKey[0] != '\0') path = path.empty() ? lpSubKey : path + "\\" + lpSubKey;
  const std::shared_ptr<qvsim::Simulation> world = qvsim::CurrentWorld();
  if (!world || !KeyExists(world->desc(), path)) return ERROR_FILE_NOT_FOUND;
  std::lock_guard<std::mutex> lock(g_mutex);
  uintptr_t handle = g_nextHandle++;
  g_open[handle] = path;
  *phkResult = reinterpret_cast<HKEY>(handle);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  std::string path;
  switch (Resolve(hKey, &path)) {
    case Base::Invalid:
      return ERROR_INVALID_HANDLE;
    case Base::Empty:
      return ERROR_FILE_NOT_FOUND;
    default:
      break;
  }
  std::shared_ptr<qvsim::Simulation> world = qvsim::CurrentWorld();
  if (!world) return ERROR_FILE_NOT_FOUND;
  const qvsim::RegistryValue *value =
      FindValue(world->desc(), path, lpValueName ? lpValueName : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (lpType) *lpType = value->type;
  DWORD size = (DWORD)value->data.size();
  if (!lpData) {
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
  }
  DWORD room = *lpcbData;
  *lpcbData = size;
  if (room < size) return ERROR_MORE_DATA;
  if (size) memcpy(lpData, value->data.data(), size);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  std::string path;
  switch (Resolve(hKey, &path)) {
    case Base::Invalid:
      return ERROR_INVALID_HANDLE;
    case Base::Open:
      break;
    default:
      return ERROR_SUCCESS;  // predefined keys are never closed
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  // Does nothing if another thread closed the handle after Resolve let go of the lock.
  g_open.erase(reinterpret_cast<uintptr_t>(hKey));
  return ERROR_SUCCESS;
}
