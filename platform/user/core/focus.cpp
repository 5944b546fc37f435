// The thread's keyboard focus.
#include <windows.h>

#include "core/window.h"

HWND WINAPI GetFocus(void) {
  return qvu::State().focus;
}

// WM_KILLFOCUS to the old window, then WM_SETFOCUS to the new one. The new
// focus is recorded first, so a handler of WM_KILLFOCUS that moves the focus
// elsewhere wins and this call sends nothing more.
HWND WINAPI SetFocus(HWND h) {
  qvu::UserState &s = qvu::State();
  if (h && !qvu::Find(h)) return nullptr;
  HWND old = s.focus;
  if (h == old) return old;
  s.focus = h;
  if (qvu::Find(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (s.focus != h) return old;
  const QvBackend *b = qvu::Backend();
  if (b && b->focus_changed) b->focus_changed(qvu::Find(old) ? old : nullptr, h);
  if (qvu::Find(h)) SendMessageA(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}
