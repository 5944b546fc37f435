// The DLL's entry points: the COM server's four, and three for the script
// driver's runner: QvSimRegisterWorld (the world of QV_SIM into the
// registry), QvSimFollowWorld (the registration kept in step with the world
// file while the program runs) and QvSimSleep (Sleep with its trace line,
// which the runner puts in place of the program's Sleep, as the Linux
// stand-in's Sleep traces).
#include <olectl.h>
#include <stdio.h>

#include <atomic>
#include <string>

#include "com_object.h"
#include "filter.h"
#include "host.h"
#include "registration.h"
#include "sim_world.h"
#include "simboard.h"

namespace qvsim {
namespace {

HMODULE g_module = nullptr;
std::atomic<long> g_locks{0};

// What the runner registered last: the world and its file's version. Only
// the runner's thread uses them.
WorldDesc g_registered;
FileIdentity g_registeredVersion;

// The world the registration describes: QV_SIM's file, else the built-in one.
bool ReadWorld(WorldDesc *world, std::string *why) {
  const char *path = getenv("QV_SIM");
  if (path && path[0] != '\0') return ReadWorldFile(path, world, why);
  return BuiltInWorld(world, why);
}

std::string ModulePath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(g_module, path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

}  // namespace

void LockModule(bool lock) {
  if (lock)
    ++g_locks;
  else
    --g_locks;
}

HMODULE ThisModule() {
  return g_module;
}

}  // namespace qvsim

using namespace qvsim;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void **ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsid == CLSID_QvSimBoardFilter) return CreateClassFactory(CreateCaptureFilter, riid, ppv);
  if (clsid == CLSID_QvSimBoardPage) return CreateClassFactory(CreateBoardPage, riid, ppv);
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return g_qvLiveComObjects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

// Writes the reason, if any, into `why` (size bytes); E_FAIL with it when the
// world cannot be read or registered.
extern "C" __declspec(dllexport) HRESULT WINAPI QvSimRegisterWorld(char *why, DWORD size) {
  WorldDesc world;
  std::string error;
  const char *path = getenv("QV_SIM");
  // The version before the read: a change during it is seen when followed.
  if (path && path[0] != '\0') HostFileIdentity(path, &g_registeredVersion);
  bool ok = ReadWorld(&world, &error) && RegisterWorld(world, ModulePath(), &error);
  if (why && size) lstrcpynA(why, error.c_str(), (int)size);
  if (ok) g_registered = std::move(world);
  return ok ? S_OK : E_FAIL;
}

// After QvSimRegisterWorld: S_OK when a new version of the world file changed
// the device entries (a board plugged in, pulled, moved or renamed: the
// runner announces it as Windows announces a change of the device tree),
// S_FALSE when the file or its boards' entries are unchanged (its HKLM
// values are followed either way), E_FAIL with the reason when that version
// cannot be read or registered (once per version; the program's own world
// says so too, so the runner need not).
extern "C" __declspec(dllexport) HRESULT WINAPI QvSimFollowWorld(char *why, DWORD size) {
  const char *path = getenv("QV_SIM");
  if (!path || path[0] == '\0') return S_FALSE;
  FileIdentity version;
  if (!HostFileIdentity(path, &version) || version == g_registeredVersion) return S_FALSE;
  g_registeredVersion = version;
  WorldDesc world;
  std::string error;
  bool devicesChanged = false;
  bool ok = ReadWorldLayout(path, &world, &error) &&
            FollowWorld(g_registered, world, &devicesChanged, &error);
  if (why && size) lstrcpynA(why, error.c_str(), (int)size);
  if (!ok) return E_FAIL;
  g_registered = std::move(world);
  return devicesChanged ? S_OK : S_FALSE;
}

extern "C" __declspec(dllexport) void WINAPI QvSimSleep(DWORD milliseconds) {
  if (const auto world = CurrentWorld()) world->TraceSleep(milliseconds);
  Sleep(milliseconds);
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  char why[512];
  HRESULT hr = QvSimRegisterWorld(why, sizeof why);
  if (FAILED(hr)) fprintf(stderr, "%s\n", why);
  return hr == S_OK ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  std::string why;
  return UnregisterWorld(&why) ? S_OK : SELFREG_E_CLASS;
}
