// Painting. The stand-in draws nothing itself (a backend draws controls from
// their state); these calls keep the update bookkeeping and answer sizes
// with the 8-point dialog font's cell of 6 x 13 pixels.
#include <windows.h>

#include <string.h>

#include "core/window.h"

namespace {
constexpr int kCharWidth = 6, kLineHeight = 13;
HDC const kPaintDc = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x4DC0));
}  // namespace

BOOL WINAPI InvalidateRect(HWND h, const RECT *, BOOL) {
  if (!h) return TRUE;
  qvu::WindowPtr w = qvu::Find(h);
  if (!w) return FALSE;
  w->needsPaint = true;
  return TRUE;
}

// Sends WM_PAINT when the window is visible and waits for one.
BOOL WINAPI UpdateWindow(HWND h) {
  qvu::WindowPtr w = qvu::Find(h);
  if (!w) return FALSE;
  if (w->needsPaint && qvu::VisibleChain(h)) {
    w->needsPaint = false;
    SendMessageA(h, WM_PAINT, 0, 0);
  }
  return TRUE;
}

HDC WINAPI BeginPaint(HWND h, LPPAINTSTRUCT ps) {
  qvu::WindowPtr w = qvu::Find(h);
  if (!w || !ps) return nullptr;
  w->needsPaint = false;
  memset(ps, 0, sizeof(*ps));
  ps->hdc = kPaintDc;
  GetClientRect(h, &ps->rcPaint);
  return kPaintDc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT *) {
  return TRUE;
}

// Returns the height of the text; DT_CALCRECT also sets the rectangle's
// right and bottom to the text's extent.
int WINAPI DrawTextA(HDC, LPCSTR text, int count, LPRECT rect, UINT format) {
  if (!text || !rect) return 0;
  size_t n = count < 0 ? strlen(text) : static_cast<size_t>(count);
  int lines = 1, width = 0, longest = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '\n' && !(format & DT_SINGLELINE)) {
      ++lines;
      width = 0;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      width += kCharWidth;  // one cell per character, not per UTF-8 byte
      if (width > longest) longest = width;
    }
  }
  int height = lines * kLineHeight;
  if (format & DT_CALCRECT) {
    rect->right = rect->left + longest;
    rect->bottom = rect->top + height;
  }
  return height;
}
