#include "native.h"

#include <map>

namespace qvfltk {
namespace {

// Lives as long as the process: windows a program never destroys (its
// hidden main window) stay reachable to the end, and nothing of FLTK is torn
// down by static destructors after the display is gone.
std::map<HWND, std::unique_ptr<Native>> &g_natives = *new std::map<HWND, std::unique_ptr<Native>>;

}  // namespace

Native *FindNative(HWND hwnd) {
  auto it = g_natives.find(hwnd);
  return it == g_natives.end() ? nullptr : it->second.get();
}

Native *AddNative(HWND hwnd) {
  std::unique_ptr<Native> &slot = g_natives[hwnd];
  slot.reset(new Native);
  slot->hwnd = hwnd;
  return slot.get();
}

void RemoveNative(HWND hwnd) {
  g_natives.erase(hwnd);
}

HWND HwndOf(const Fl_Widget *widget) {
  return widget ? static_cast<HWND>(widget->user_data()) : nullptr;
}

Native *TopLevelOf(HWND hwnd) {
  QvWindowInfo info;
  while (hwnd && QvGetWindowInfo(hwnd, &info) && info.parent) hwnd = info.parent;
  return FindNative(hwnd);
}

}  // namespace qvfltk
