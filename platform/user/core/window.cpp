#include "core/window.h"

#include <cstdlib>

namespace qvu {

UserState &State() {
  // Constructed on first use: resource tables register during static
  // initialisation, before any order between translation units is known.
  static UserState state;
  return state;
}

WindowPtr Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto &windows = State().windows;
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second;
}

HWND NewHandle() {
  UserState &s = State();
  HWND h = reinterpret_cast<HWND>(s.nextHandle);
  s.nextHandle += 4;
  return h;
}

const QvBackend *Backend() {
  return State().backend;
}

void NotifyChanged(HWND hwnd, unsigned what) {
  const QvBackend *b = Backend();
  if (b && b->window_changed && Find(hwnd)) b->window_changed(hwnd, what);
}

HWND RootOf(HWND hwnd) {
  WindowPtr w = Find(hwnd);
  while (w && w->parent) {
    WindowPtr p = Find(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->handle : nullptr;
}

bool IsInside(HWND hwnd, HWND ancestor) {
  for (WindowPtr w = Find(hwnd); w; w = Find(w->parent))
    if (w->handle == ancestor) return true;
  return false;
}

bool EnabledChain(HWND hwnd) {
  WindowPtr w = Find(hwnd);
  if (!w) return false;
  for (; w; w = Find(w->parent))
    if (w->style & WS_DISABLED) return false;
  return true;
}

bool VisibleChain(HWND hwnd) {
  WindowPtr w = Find(hwnd);
  if (!w) return false;
  for (; w; w = Find(w->parent))
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

bool NotifyParent(HWND control, int code) {
  WindowPtr w = Find(control);
  if (!w || !w->parent) return w != nullptr;
  SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(control));
  return !w->destroyed;
}

int CopyTextOut(const std::string &text, char *buf, int n) {
  if (!buf || n <= 0) return 0;
  size_t count = text.size();
  if (count > static_cast<size_t>(n - 1)) {
    count = static_cast<size_t>(n - 1);
    // Back off over continuation bytes to the lead byte, then drop the
    // lead byte too unless its whole sequence fits.
    size_t lead = count;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    count = lead;
  }
  text.copy(buf, count);
  buf[count] = '\0';
  return static_cast<int>(count);
}

static int MulDivRound(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  long long half = c / 2;
  return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}

POINT DialogBaseUnits(int pointSize) {
  // 8-point dialog fonts give Windows' 6 x 13; other sizes scale from there.
  // Without a FONT statement the system font's 8 x 16 applies.
  if (pointSize <= 0) return POINT{8, 16};
  return POINT{MulDivRound(pointSize, 6, 8), MulDivRound(pointSize, 13, 8)};
}

RECT DialogUnitsToPixels(const RECT &du, int pointSize) {
  POINT base = DialogBaseUnits(pointSize);
  return RECT{MulDivRound(du.left, base.x, 4), MulDivRound(du.top, base.y, 8),
              MulDivRound(du.right, base.x, 4), MulDivRound(du.bottom, base.y, 8)};
}

}  // namespace qvu
