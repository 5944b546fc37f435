#include "wine_driver.h"

#include <map>
#include <set>
#include <vector>

#include "actions.h"
#include "driver.h"
#include "headless/escape.h"
#include "headless/script_parser.h"
#include "idle.h"

namespace uitest {
namespace {

struct ModalDialog {
  int id;
  DLGPROC proc;
  bool closing;
};

struct State {
  Driver::Next next;
  Driver::Print print;
  HWND owner = nullptr;
  std::map<HWND, ModalDialog> dialogs;
  std::vector<ModalDialog> pending;  // started, window not seen yet
  std::set<HWND> answered;           // message boxes
  HHOOK hook = nullptr;
};
State g_state;

void OnIdle(HWND window);

// Every dialog the cases run goes through here: it learns its window from
// the first message and tells the driver when a loop it owns waits.
INT_PTR CALLBACK WrappedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = g_state.dialogs.find(hwnd);
  if (it == g_state.dialogs.end()) {
    if (g_state.pending.empty()) return FALSE;
    it = g_state.dialogs.emplace(hwnd, g_state.pending.back()).first;
    g_state.pending.pop_back();
  }
  if (msg == WM_ENTERIDLE && wp == MSGF_DIALOGBOX) OnIdle(reinterpret_cast<HWND>(lp));
  return it->second.proc(hwnd, msg, wp, lp);
}

void AnswerBox(HWND box);

// A message box runs its own loop without WM_ENTERIDLE: it is answered once
// its loop has shown it, which the loop does when the queue is first empty.
LRESULT CALLBACK SentHook(int code, WPARAM wp, LPARAM lp) {
  const auto *sent = reinterpret_cast<const CWPSTRUCT *>(lp);
  if (code == HC_ACTION && sent->message == WM_SHOWWINDOW && sent->wParam &&
      !g_state.dialogs.count(sent->hwnd)) {
    wchar_t name[16] = L"";
    GetClassNameW(sent->hwnd, name, 16);
    if (lstrcmpW(name, L"#32770") == 0) AnswerBox(sent->hwnd);
  }
  return CallNextHookEx(g_state.hook, code, wp, lp);
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ENTERIDLE && wp == MSGF_DIALOGBOX) OnIdle(reinterpret_cast<HWND>(lp));
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void AnswerBox(HWND box) {
  if (!g_state.answered.insert(box).second) return;
  wchar_t caption[256] = L"", text[1024] = L"";
  GetWindowTextW(box, caption, 256);
  GetDlgItemTextW(box, 0xFFFF, text, 1024);  // the box's text static
  DriverPrint("box " + QvQuote(Utf8FromWide(caption)) + " " + QvQuote(Utf8FromWide(text)));
  PostMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(box, WM_KEYUP, VK_RETURN, (LPARAM)0xC0000001);
}

void Abandon(HWND dialog, const ModalDialog &d) {
  DriverPrint("abandoned " + std::to_string(d.id));
  EndDialog(dialog, -1);
}

// A modal loop found its queue empty: the next step for a case's dialog,
// Enter for a message box.
void OnIdle(HWND window) {
  auto it = g_state.dialogs.find(window);
  if (it == g_state.dialogs.end()) {
    AnswerBox(window);
    return;
  }
  ModalDialog &d = it->second;
  if (d.closing) {
    Abandon(window, d);
    return;
  }
  if (g_state.next && g_state.next(window)) {
    // Wakes the loop when the step posted nothing, so that it waits again.
    if (IsWindow(window)) PostMessageW(window, WM_NULL, 0, 0);
    return;
  }
  if (PressCloseBox(window))
    d.closing = true;
  else
    Abandon(window, d);
}

}  // namespace

INT_PTR RunModalTemplate(const DLGTEMPLATE *dialog, int id, HWND owner, DLGPROC proc,
                         LPARAM param) {
  g_state.pending.push_back(ModalDialog{id, proc, false});
  INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog,
                                           owner ? owner : g_state.owner, WrappedProc, param);
  for (auto it = g_state.dialogs.begin(); it != g_state.dialogs.end();)
    it = IsWindow(it->first) ? std::next(it) : g_state.dialogs.erase(it);
  DriverPrint("end " + std::to_string(id) + " " + std::to_string((long long)result));
  return result;
}

bool WineDriver::Install(Next next, Print print) {
  static const wchar_t kClass[] = L"QvConformanceOwner";
  WNDCLASSW wc = {};
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);  // fails harmlessly once registered
  g_state = State();
  g_state.next = std::move(next);
  g_state.print = std::move(print);
  g_state.owner = CreateWindowExW(0, kClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
  g_state.hook = SetWindowsHookExW(WH_CALLWNDPROC, SentHook, nullptr, GetCurrentThreadId());
  return g_state.owner != nullptr && g_state.hook != nullptr;
}

void WineDriver::Uninstall() {
  if (g_state.owner) DestroyWindow(g_state.owner);
  if (g_state.hook) UnhookWindowsHookEx(g_state.hook);
  g_state = State();
}

bool WineDriver::Perform(const char *line, int number, HWND active) {
  QvScriptCommand command;
  std::string why;
  if (!QvParseScriptLine(line, &command, &why))
    DriverPrint("error " + std::to_string(number) + ": " + why);
  else
    RunCommand(command, active, number);
  return true;
}

}  // namespace uitest

// What the script driver's actions need from their host, in this thread.
void DriverPrint(const std::string &line) {
  if (uitest::g_state.print) uitest::g_state.print(line);
}

DWORD DriverUiThread() {
  return GetCurrentThreadId();
}

// Runs what is queued, as the modal loop would, until the queue is empty.
void WaitIdle(HWND window) {
  HWND dialog = window;
  while (dialog && (GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CHILD)) dialog = GetParent(dialog);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (dialog && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
