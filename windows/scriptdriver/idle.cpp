/*
 * Posts a numbered marker to the UI thread and blocks until the hook there sees it leave the
 * queue, behind whatever was posted earlier. InstallIdleHook must succeed first, as it sets up the
 * marker and event both threads use.
 */
#include "idle.h"

namespace {

HHOOK g_hook = nullptr;
DWORD g_uiThread = 0;
UINT g_marker = 0;
HANDLE g_seen = nullptr;
volatile LONG g_expected = 0;

LRESULT CALLBACK GetMessageHook(int code, WPARAM removal, LPARAM lParam) {
  if (code == HC_ACTION && removal == PM_REMOVE) {
    MSG *msg = reinterpret_cast<MSG *>(lParam);
    if (msg->message == g_marker && !msg->hwnd) {
      if ((LONG)msg->wParam == g_expected) SetEvent(g_seen);
    }
  }
  return CallNextHookEx(g_hook, code, removal, lParam);
}

}  // namespace

bool InstallIdleHook(HMODULE self, DWORD uiThread) {
  g_uiThread = uiThread;
  g_marker = RegisterWindowMessageA("QvScriptDriverIdle");
  g_seen = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_hook = SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, self, uiThread);
  return g_hook != nullptr;
}

void WaitIdle(HWND window) {
  // Twice: what the first round dispatched may have posted more (WM_CHAR
  // after a key, a dialog's own posts).
  for (int round = 0; round < 2; ++round) {
    LONG marker = InterlockedIncrement(&g_expected);
    ResetEvent(g_seen);
    // Without this return, a failed post would leave the infinite wait below with no marker to end
    // it.
    if (!PostThreadMessageW(g_uiThread, g_marker, (WPARAM)marker, 0)) return;
    WaitForSingleObject(g_seen, INFINITE);
  }
  DWORD_PTR ignored;
  // A sent message is answered only when the thread fetches messages again, so this outlasts the
  // handling of the last one taken, by ten seconds at most.
  if (window && IsWindow(window))
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
}
