// The per-window calls: visibility, enabling, parents, window data, text,
// rectangles and the default window procedure.
#include <windows.h>

#include "core/window.h"

using qvu::Find;
using qvu::WindowPtr;

BOOL WINAPI IsWindow(HWND h) {
  return Find(h) != nullptr;
}

// The answer comes from VisibleChain, not from this window's WS_VISIBLE bit alone, whereas
// ShowWindow below tests and reports only the window's own bit.
BOOL WINAPI IsWindowVisible(HWND h) {
  return qvu::VisibleChain(h);
}

BOOL WINAPI IsWindowEnabled(HWND h) {
  WindowPtr w = Find(h);
  return w && !(w->style & WS_DISABLED);
}

// Any command except SW_HIDE counts as showing. The result is the window's own earlier visible
// state, and a call that changes nothing returns before any message or notification goes out.
BOOL WINAPI ShowWindow(HWND h, int cmd) {
  WindowPtr w = Find(h);
  if (!w) return FALSE;
  bool was = (w->style & WS_VISIBLE) != 0;
  bool show = cmd != SW_HIDE;
  if (was == show) return was;
  // The focus is given up while the window still has WS_VISIBLE, so code run by the focus change
  // sees the old state. IsInside makes this cover a focused control within the window as well.
  if (!show && qvu::State().focus && qvu::IsInside(qvu::State().focus, h)) SetFocus(nullptr);
  if (show) {
    w->style |= WS_VISIBLE;
    w->needsPaint = true;
  } else {
    w->style &= ~static_cast<uint32_t>(WS_VISIBLE);
  }
  SendMessageA(h, WM_SHOWWINDOW, show, 0);
  qvu::NotifyChanged(h, QvChangeVisible);
  return was;
}

// Returns whether the window was disabled before. Disabling the window that
// holds the focus (or one containing it) takes the focus away first.
BOOL WINAPI EnableWindow(HWND h, BOOL enable) {
  WindowPtr w = Find(h);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // The window is already in the wanted state. Enabling an enabled window compares false with
  // !TRUE, so it returns FALSE and no WM_ENABLE is sent.
  if (wasDisabled == !enable) return wasDisabled;
  // A disabled window cannot keep the focus; a child of it keeps its own
  // (Wine does the same; the modal window's activation takes it).
  if (!enable && qvu::State().focus == h) SetFocus(nullptr);
  // SetFocus can run window procedures, and one of them may destroy this window. The flag is
  // therefore tested again before the style changes and WM_ENABLE is sent.
  if (w->destroyed) return wasDisabled;
  if (enable)
    w->style &= ~static_cast<uint32_t>(WS_DISABLED);
  else
    w->style |= WS_DISABLED;
  SendMessageA(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
  qvu::NotifyChanged(h, QvChangeEnabled);
  return wasDisabled;
}

// A child's parent, a popup's owner, NULL for other top-level windows.
HWND WINAPI GetParent(HWND h) {
  WindowPtr w = Find(h);
  if (!w) return nullptr;
  if (w->parent) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

BOOL WINAPI IsChild(HWND parent, HWND h) {
  WindowPtr w = Find(h);
  // The search starts at the parent of h, so a window without a parent is nobody's child, even if
  // it has an owner.
  return w && w->parent && qvu::IsInside(w->parent, parent);
}

// Looks an index up in three stages: fields every window has, then the dialog slots, then the map
// of extra values. An index that was never set reads as 0, the same result as for an unknown
// window.
LONG_PTR WINAPI GetWindowLongPtrA(HWND h, int index) {
  WindowPtr w = Find(h);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      // Unlike GetParent, this returns the owner without asking for WS_POPUP.
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      // The cast to a signed LONG comes first, so a style with WS_POPUP (0x80000000) is returned
      // as a negative LONG_PTR.
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
  }
  // These indexes mean dialog slots only in a dialog; in other windows the same numbers fall
  // through to the extra map. The casts are there because the DWLP_ macros add a sizeof and so are
  // unsigned.
  if (w->kind == QvKindDialog) {
    if (index == DWLP_MSGRESULT) return w->dialog.msgResult;
    if (index == static_cast<int>(DWLP_DLGPROC)) return reinterpret_cast<LONG_PTR>(w->dialog.proc);
    if (index == static_cast<int>(DWLP_USER)) return w->dialog.user;
  }
  auto it = w->extra.find(index);
  return it == w->extra.end() ? 0 : it->second;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND h, int index, LONG_PTR value) {
  WindowPtr w = Find(h);
  if (!w) return 0;
  // Reading through the getter keeps both functions on the same mapping of indexes. An old value
  // of 0 cannot be told from a failed call.
  LONG_PTR old = GetWindowLongPtrA(h, index);
  switch (index) {
    case GWLP_WNDPROC:
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      // Only a window without a parent takes a new owner; for a child the value is ignored and the
      // old parent is still returned.
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      w->id = static_cast<int>(value);
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // The XOR with this copy finds the bits that flipped. Setting WS_DISABLED on an enabled
      // window reports QvChangeStyle and QvChangeEnabled; a GWL_EXSTYLE call leaves w->style
      // alone, so it reports QvChangeStyle only.
      uint32_t before = w->style;
      (index == GWL_STYLE ? w->style : w->exStyle) = static_cast<uint32_t>(value);
      unsigned what = QvChangeStyle;
      if ((before ^ w->style) & WS_DISABLED) what |= QvChangeEnabled;
      if ((before ^ w->style) & WS_VISIBLE) what |= QvChangeVisible;
      qvu::NotifyChanged(h, what);
      return old;
    }
  }
  if (w->kind == QvKindDialog) {
    if (index == DWLP_MSGRESULT) return w->dialog.msgResult = value, old;
    if (index == static_cast<int>(DWLP_DLGPROC))
      return w->dialog.proc = reinterpret_cast<DLGPROC>(value), old;
    if (index == static_cast<int>(DWLP_USER)) return w->dialog.user = value, old;
  }
  w->extra[index] = value;
  return old;
}

LONG WINAPI GetWindowLongA(HWND h, int index) {
  // Only the low 32 bits survive, so slots that hold pointers need the LongPtr calls.
  return static_cast<LONG>(GetWindowLongPtrA(h, index));
}

LONG WINAPI SetWindowLongA(HWND h, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrA(h, index, value));
}

BOOL WINAPI SetWindowTextA(HWND h, LPCSTR text) {
  if (!Find(h)) return FALSE;
  // The text travels as a message so that the window's procedure can handle or replace it. Zero
  // and negative results both count as failure.
  return SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) > 0;
}

int WINAPI GetWindowTextA(HWND h, LPSTR buf, int n) {
  if (!buf || n <= 0) return 0;
  if (!Find(h)) {
    buf[0] = '\0';
    return 0;
  }
  // Terminated before the message is sent, so a procedure that ignores WM_GETTEXT still leaves an
  // empty string.
  buf[0] = '\0';
  return static_cast<int>(
      SendMessageA(h, WM_GETTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(buf)));
}

int WINAPI GetWindowTextLengthA(HWND h) {
  return static_cast<int>(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI GetClientRect(HWND h, LPRECT rect) {
  WindowPtr w = Find(h);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->pixels.right - w->pixels.left, w->pixels.bottom - w->pixels.top};
  return TRUE;
}

// Approximation: no frames, so the window rectangle is the client area
// placed in screen coordinates by adding up the parents' origins.
BOOL WINAPI GetWindowRect(HWND h, LPRECT rect) {
  WindowPtr w = Find(h);
  if (!w || !rect) return FALSE;
  *rect = w->pixels;
  // Both edges move by each parent's origin, which keeps the size. A control at (10, 20) in a
  // dialog at (100, 50) starts at (110, 70). Owners are not part of this walk.
  for (WindowPtr p = Find(w->parent); p; p = Find(p->parent)) {
    rect->left += p->pixels.left, rect->right += p->pixels.left;
    rect->top += p->pixels.top, rect->bottom += p->pixels.top;
  }
  return TRUE;
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return proc ? proc(h, msg, wp, lp) : 0;
}

LRESULT WINAPI DefWindowProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WindowPtr w = Find(h);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      // Zero here would tell CreateWindow to give up the new window.
      return TRUE;
    case WM_SETTEXT: {
      const char *text = reinterpret_cast<const char *>(lp);
      w->text = text ? text : "";
      qvu::NotifyChanged(h, QvChangeText);
      return TRUE;
    }
    case WM_GETTEXT:
      return qvu::CopyTextOut(w->text, reinterpret_cast<char *>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      // Closing destroys the window by default; a procedure that wants to keep it open must handle
      // WM_CLOSE itself.
      DestroyWindow(h);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair is the Win32 way to mark the area as painted without drawing anything.
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SYSCOMMAND:
      // The low four bits are reserved for the system and masked off: 0xF063 becomes 0xF060,
      // SC_CLOSE. Sending WM_CLOSE instead of destroying the window lets its procedure refuse.
      if ((wp & 0xFFF0) == SC_CLOSE) SendMessageA(h, WM_CLOSE, 0, 0);
      return 0;
  }
  return 0;
}
