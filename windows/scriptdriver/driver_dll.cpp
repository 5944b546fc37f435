// The driver DLL that the runner loads into the suspended program: it puts
// its own functions in the program's import table where the program opens
// dialogs, message boxes and the property frame, and where it sleeps, then
// starts the script thread. The real functions still do the work; the
// replacements only record what the transcript and trace need.
#include <fcntl.h>
#include <io.h>
#include <olectl.h>
#include <stdio.h>
#include <stdlib.h>

#include <mutex>
#include <vector>

#include "driver.h"
#include "headless/escape.h"
#include "iat_patch.h"

namespace {

struct Record : ModalWindow {
  DLGPROC proc = nullptr;
};

std::mutex g_mutex;
std::vector<Record> g_modal;  // innermost last
int g_boxes = 0;
DWORD g_uiThread = 0;
HANDLE g_uiKnown = nullptr;
UINT g_endMessage = 0;
bool g_scripted = false;

decltype(&DialogBoxParamA) g_realDialogBoxParamA;
decltype(&MessageBoxA) g_realMessageBoxA;
decltype(&OleCreatePropertyFrame) g_realOleCreatePropertyFrame;
decltype(&Sleep) g_realSleep;
void(WINAPI *g_simSleep)(DWORD);

void NoteUiThread() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_uiThread) return;
  g_uiThread = GetCurrentThreadId();
  SetEvent(g_uiKnown);
}

// Every dialog procedure of a dialog the program opens goes through here:
// it learns the dialog's window from the first message, and ends an
// abandoned dialog on the script thread's request.
INT_PTR CALLBACK WrappedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DLGPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_modal.rbegin(); it != g_modal.rend() && !proc; ++it)
      if (it->hwnd == hwnd) proc = it->proc;
    for (auto it = g_modal.rbegin(); it != g_modal.rend() && !proc; ++it)
      if (!it->hwnd && !it->frame) {
        it->hwnd = hwnd;
        proc = it->proc;
      }
  }
  if (message == g_endMessage && g_endMessage) {
    EndDialog(hwnd, -1);
    return TRUE;
  }
  return proc ? proc(hwnd, message, wParam, lParam) : FALSE;
}

void Push(const Record &r) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_modal.push_back(r);
}

void Pop() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_modal.empty()) g_modal.pop_back();
}

INT_PTR WINAPI HookDialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc,
                                   LPARAM param) {
  NoteUiThread();
  Record r;
  r.id = IS_INTRESOURCE(name) ? (int)(ULONG_PTR)name : 0;
  r.proc = proc;
  Push(r);
  INT_PTR result = g_realDialogBoxParamA(instance, name, owner, proc ? WrappedProc : nullptr, param);
  Pop();
  if (g_scripted) DriverPrint("end " + std::to_string(r.id) + " " + std::to_string((long long)result));
  return result;
}

int WINAPI HookMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  NoteUiThread();
  if (g_scripted)
    DriverPrint("box " + QvQuote(caption ? caption : "Error") + " " + QvQuote(text ? text : ""));
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_boxes;
  }
  int answer = g_realMessageBoxA(owner, text, caption, type);
  std::lock_guard<std::mutex> lock(g_mutex);
  --g_boxes;
  return answer;
}

// The frame's result is the button that ended it, which only its window
// sees: a subclass on the frame (installed when the script thread finds
// it) keeps the last OK or Cancel.
WNDPROC g_frameProc = nullptr;
INT_PTR g_frameResult = 0;

LRESULT CALLBACK FrameSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
    g_frameResult = LOWORD(wParam);
  if (message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE))
    g_frameResult = IDCANCEL;
  return CallWindowProcW(g_frameProc, hwnd, message, wParam, lParam);
}

HRESULT WINAPI HookOleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption,
                                          ULONG objects, LPUNKNOWN *objectList, ULONG pages,
                                          LPCLSID pageList, LCID locale, DWORD reserved,
                                          LPVOID reserved2) {
  NoteUiThread();
  Record r;
  r.id = 32000;
  r.frame = true;
  Push(r);
  g_frameResult = 0;
  HRESULT hr = g_realOleCreatePropertyFrame(owner, x, y, caption, objects, objectList, pages,
                                            pageList, locale, reserved, reserved2);
  Pop();
  // Shown and ended by a button: the same line as for a dialog.
  if (g_scripted && g_frameResult)
    DriverPrint("end 32000 " + std::to_string((long long)g_frameResult));
  return hr;
}

void WINAPI HookSleep(DWORD milliseconds) {
  if (g_simSleep)
    g_simSleep(milliseconds);
  else
    g_realSleep(milliseconds);
}

HMODULE LoadBesideThis(HMODULE self, const char *file) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(self, path, sizeof path);
  if (n == 0 || n >= sizeof path) return nullptr;
  std::string dir(path, n);
  dir.resize(dir.find_last_of("\\/") + 1);
  return LoadLibraryA((dir + file).c_str());
}

}  // namespace

void DriverPrint(const std::string &line) {
  std::string text = line + "\n";
  DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), (DWORD)text.size(), &written, nullptr);
}

DWORD DriverUiThread() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_uiThread;
}

bool DriverWaitUiThread(DWORD ms) {
  return WaitForSingleObject(g_uiKnown, ms) == WAIT_OBJECT_0;
}

bool DriverTopModal(ModalWindow *out) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_modal.empty()) return false;
  *out = g_modal.back();
  return true;
}

int DriverOpenBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_boxes;
}

bool DriverIsModal(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const Record &r : g_modal)
    if (r.hwnd == hwnd) return true;
  return false;
}

void DriverSetFrameWindow(HWND hwnd) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_modal.rbegin(); it != g_modal.rend(); ++it)
      if (it->frame && !it->hwnd) {
        it->hwnd = hwnd;
        break;
      }
  }
  g_frameProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrameSubclass)));
}

UINT DriverEndMessage() {
  return g_endMessage;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) {
    // The program ends on its own (ExitProcess): tell qvrun, which otherwise
    // knows the program was killed (Wine gives a killed process status 0).
    char name[64];
    wsprintfA(name, "Local\\qvrun-ended-%lu", GetCurrentProcessId());
    if (HANDLE ended = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) {
      SetEvent(ended);
      CloseHandle(ended);
    }
    return TRUE;
  }
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(self);
  g_uiKnown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HMODULE program = GetModuleHandleW(nullptr);
  // The simulated board traces every Sleep of the program, as on Linux.
  if (HMODULE board = LoadBesideThis(self, "qvsimboard.dll"))
    g_simSleep = reinterpret_cast<void(WINAPI *)(DWORD)>(reinterpret_cast<void *>(GetProcAddress(board, "QvSimSleep")));
  g_realSleep = reinterpret_cast<decltype(&Sleep)>(
      PatchImport(program, "Sleep", reinterpret_cast<void *>(HookSleep)));
  if (!g_realSleep) g_realSleep = Sleep;

  const char *script = getenv("QV_UI_SCRIPT");
  const char *ui = getenv("QV_UI");
  g_scripted = (script && script[0]) || (ui && strcmp(ui, "headless") == 0);
  if (!g_scripted) return TRUE;
  g_endMessage = RegisterWindowMessageA("QvScriptDriverEndDialog");
  g_realDialogBoxParamA = reinterpret_cast<decltype(&DialogBoxParamA)>(
      PatchImport(program, "DialogBoxParamA", reinterpret_cast<void *>(HookDialogBoxParamA)));
  g_realMessageBoxA = reinterpret_cast<decltype(&MessageBoxA)>(
      PatchImport(program, "MessageBoxA", reinterpret_cast<void *>(HookMessageBoxA)));
  g_realOleCreatePropertyFrame = reinterpret_cast<decltype(&OleCreatePropertyFrame)>(PatchImport(
      program, "OleCreatePropertyFrame", reinterpret_cast<void *>(HookOleCreatePropertyFrame)));
  HANDLE thread = CreateThread(nullptr, 0, ScriptThread, nullptr, 0, nullptr);
  if (thread) CloseHandle(thread);
  return TRUE;
}
