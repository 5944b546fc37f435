// Sent and posted messages, the thread's queue and WM_QUIT.
#include <windows.h>

#include "backend.h"
#include "core/window.h"

namespace {

bool Matches(const qvu::PostedMessage &m, HWND filter, UINT lo, UINT hi) {
  if (filter && !qvu::IsInside(m.hwnd, filter)) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

void Fill(LPMSG out, HWND h, UINT message, WPARAM wp, LPARAM lp) {
  if (!out) return;
  *out = MSG{h, message, wp, lp, 0, POINT{0, 0}};
}

// A visible window waiting for WM_PAINT, as the queue hands them out after
// the posted messages.
HWND PendingPaint(HWND filter) {
  for (const auto &entry : qvu::State().windows) {
    const qvu::Window &w = *entry.second;
    if (w.needsPaint && !w.parent && qvu::VisibleChain(w.handle) &&
        (!filter || qvu::IsInside(w.handle, filter)))
      return w.handle;
  }
  return nullptr;
}

// Takes the next message the filters allow; false when there is none now.
bool Take(LPMSG out, HWND filter, UINT lo, UINT hi, bool remove, bool *quit) {
  qvu::UserState &s = qvu::State();
  *quit = false;
  for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
    if (!Matches(*it, filter, lo, hi)) continue;
    Fill(out, it->hwnd, it->message, it->wParam, it->lParam);
    if (remove) s.posted.erase(it);
    return true;
  }
  if (s.quitPosted) {
    Fill(out, nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
    if (remove) s.quitPosted = false;
    *quit = true;
    return true;
  }
  if ((lo == 0 && hi == 0) || (WM_PAINT >= lo && WM_PAINT <= hi)) {
    if (HWND h = PendingPaint(filter)) {
      Fill(out, h, WM_PAINT, 0, 0);
      return true;
    }
  }
  return false;
}

}  // namespace

LRESULT WINAPI SendMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  qvu::WindowPtr w = qvu::Find(h);
  if (!w || !w->proc) return 0;
  return w->proc(h, msg, wp, lp);
}

BOOL WINAPI PostMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (h && !qvu::Find(h)) return FALSE;
  qvu::State().posted.push_back(qvu::PostedMessage{h, msg, wp, lp});
  return TRUE;
}

void WINAPI PostQuitMessage(int code) {
  qvu::UserState &s = qvu::State();
  s.quitPosted = true;
  s.quitCode = code;
}

// Approximation: when the queue is empty and the backend says nothing can
// ever arrive (headless), GetMessageA reports WM_QUIT with code 0 instead of
// blocking forever.
BOOL WINAPI GetMessageA(LPMSG msg, HWND h, UINT lo, UINT hi) {
  for (;;) {
    bool quit = false;
    if (Take(msg, h, lo, hi, true, &quit)) return quit ? FALSE : TRUE;
    const QvBackend *b = qvu::Backend();
    if (!b || !b->wait || !b->wait()) {
      Fill(msg, nullptr, WM_QUIT, 0, 0);
      return FALSE;
    }
  }
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND h, UINT lo, UINT hi, UINT remove) {
  bool quit = false;
  return Take(msg, h, lo, hi, (remove & PM_REMOVE) != 0, &quit) ? TRUE : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG *) {
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG *msg) {
  if (!msg || !msg->hwnd) return 0;
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void QvDispatchPosted(void) {
  MSG msg;
  bool quit = false;
  // WM_QUIT is left for GetMessageA; only posted messages and paints go.
  while (Take(&msg, nullptr, 0, 0, false, &quit) && !quit) {
    Take(&msg, nullptr, 0, 0, true, &quit);
    if (msg.message == WM_PAINT) {
      if (qvu::WindowPtr w = qvu::Find(msg.hwnd)) w->needsPaint = false;
    }
    DispatchMessageA(&msg);
  }
}
