// qvrun PROGRAM.exe [ARGS...]: runs a program with the simulated board and,
// when QV_UI_SCRIPT (or QV_UI=headless) says so, the script driver. First the
// world of QV_SIM goes into the registry (qvsimboard.dll beside this file);
// a world that cannot be read ends the run as the program would, with its
// message and status 2. Then the program starts suspended, the driver DLL
// is loaded into it before its first instruction, and the program runs with
// this process's standard handles. While it runs, the registration follows
// the world file (boards plugged in and pulled), as the world inside the
// program does: the runner lives as long as the program and is there before
// the program's first enumeration, which the board's DLL is not (it loads
// with the first bind). Each change of the boards is announced as Windows
// announces a change of the device tree, so that a program waiting for
// boards hears of it. The exit status is the program's.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>
#include <dbt.h>
#include <shellapi.h>

#include <string>

namespace {

std::string HereFile(const char *file) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string dir(path, n < sizeof path ? n : 0);
  dir.resize(dir.find_last_of("\\/") + 1);
  return dir + file;
}

// One argument quoted so that the C runtime's parser gives it back unchanged.
// Wide: the program gets the arguments as typed, also characters the ANSI
// code page lacks (which a narrow line would turn into '?').
std::wstring Quote(const std::wstring &arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

// WM_DEVICECHANGE with DBT_DEVNODES_CHANGED to every application's top-level
// windows, hidden ones too, posted: a program that does not pump its
// messages never holds the runner up.
void AnnounceDeviceChange() {
  DWORD recipients = BSM_APPLICATIONS;
  BroadcastSystemMessageW(BSF_POSTMESSAGE | BSF_IGNORECURRENTTASK, &recipients, WM_DEVICECHANGE,
                          DBT_DEVNODES_CHANGED, 0);
}

// qvrun's status for a program killed from outside; wine-run.sh then ends
// by a signal, as the shell sees a killed Linux program end.
const int kKilled = 250;

int Fail(const std::string &why) {
  fprintf(stderr, "qvrun: %s (error %lu)\n", why.c_str(), GetLastError());
  return 125;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: qvrun PROGRAM.exe [ARGS...]\n");
    return 125;
  }
  _setmode(_fileno(stdout), _O_BINARY);

  HMODULE board = LoadLibraryA(HereFile("qvsimboard.dll").c_str());
  if (!board) return Fail("cannot load qvsimboard.dll");
  auto registerWorld = reinterpret_cast<HRESULT(WINAPI *)(char *, DWORD)>(
      reinterpret_cast<void *>(GetProcAddress(board, "QvSimRegisterWorld")));
  if (!registerWorld) return Fail("qvsimboard.dll has no QvSimRegisterWorld");
  auto followWorld = reinterpret_cast<HRESULT(WINAPI *)(char *, DWORD)>(
      reinterpret_cast<void *>(GetProcAddress(board, "QvSimFollowWorld")));
  if (!followWorld) return Fail("qvsimboard.dll has no QvSimFollowWorld");
  char why[1024] = "";
  if (FAILED(registerWorld(why, sizeof why))) {
    fprintf(stderr, "%s\n", why);
    return 2;
  }

  int wideCount = 0;
  LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
  if (!wide || wideCount != argc) return Fail("cannot read the command line");
  std::wstring line;
  for (int i = 1; i < wideCount; ++i) line += (i > 1 ? L" " : L"") + Quote(wide[i]);
  const std::wstring program = wide[1];
  LocalFree(wide);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi;
  // Wine now and then loses a new process in its own start-up, before any of
  // the program runs (ERROR_INTERNAL_ERROR; seen once in some hundreds of
  // starts under load): nothing has happened yet, so start it again.
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    started = CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                             nullptr, &si, &pi);
    if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  if (!started) return Fail(std::string("cannot start ") + argv[1]);

  // LoadLibraryA of the driver on a thread of the program, before it runs.
  std::string driver = HereFile("qvdriver.dll");
  void *remote = VirtualAllocEx(pi.hProcess, nullptr, driver.size() + 1, MEM_COMMIT | MEM_RESERVE,
                                PAGE_READWRITE);
  HANDLE loader = nullptr;
  if (remote && WriteProcessMemory(pi.hProcess, remote, driver.c_str(), driver.size() + 1, nullptr))
    loader = CreateRemoteThread(
        pi.hProcess, nullptr, 0,
        reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void *>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA"))),
        remote, 0, nullptr);
  DWORD loaded = 0;
  if (loader) {
    WaitForSingleObject(loader, INFINITE);
    GetExitCodeThread(loader, &loaded);
    CloseHandle(loader);
  }
  if (!loaded) {
    TerminateProcess(pi.hProcess, 125);
    return Fail("cannot load qvdriver.dll into the program");
  }
  // Set by the driver when the program ends on its own; a program killed
  // from outside (a signal to its Wine process) never sets it.
  char endedName[64];
  wsprintfA(endedName, "Local\\qvrun-ended-%lu", pi.dwProcessId);
  HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, endedName);
  ResumeThread(pi.hThread);
  // As often as the program's own world looks at the file (kWorldLookMs).
  while (WaitForSingleObject(pi.hProcess, 50) == WAIT_TIMEOUT)
    if (followWorld(why, sizeof why) == S_OK) AnnounceDeviceChange();
  DWORD status = 1;
  GetExitCodeProcess(pi.hProcess, &status);
  const bool killed = ended != nullptr && WaitForSingleObject(ended, 0) != WAIT_OBJECT_0;
  if (ended) CloseHandle(ended);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (killed) {
    fprintf(stderr, "qvrun: the program was killed\n");
    return kKilled;
  }
  return (int)status;
}
