// The "STATIC" class: text, icons, frames. Statics never take the focus or
// user input here (SS_NOTIFY clicks are not modelled).
#include <windows.h>

#include "core/resources.h"
#include "core/window.h"

namespace qvu {

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WindowPtr w = Find(h);
  if (!w) return 0;
  bool isIcon = (w->style & SS_TYPEMASK) == SS_ICON;
  switch (msg) {
    case WM_CREATE:
      // An icon static names its icon in its text ("#107").
      if (isIcon) w->icon = IconFromText(w->instance, w->text.c_str());
      return 0;
    case STM_SETICON: {
      HICON old = w->icon;
      w->icon = reinterpret_cast<HICON>(wp);
      NotifyChanged(h, QvChangeIcon);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(w->icon);
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace qvu
