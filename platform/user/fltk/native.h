// The FLTK widgets standing for the core's windows, one record per HWND.
// A widget's user_data is its HWND; records are found by handle only, so a
// widget whose window is already gone (deletion is deferred) finds nothing.
#pragma once

#include <windows.h>

#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <memory>
#include <vector>

#include "backend.h"
#include "combo_menu.h"
#include "font.h"

namespace qvfltk {

struct Native {
  HWND hwnd = nullptr;
  QvWindowKind kind = QvKindPlain;
  Fl_Widget *widget = nullptr;         // children: owned by their window; top-level: by us
  Fl_Window *window = nullptr;         // top-level windows (== widget)
  DialogFont font;                     // top-level: the font of its controls
  bool enabled = true;                 // top-level: refuses input while a modal window runs
  bool everShown = false;              // top-level: placed on the screen once
  ComboMenu menu;                      // combo boxes
  std::vector<uint8_t> iconPixels;     // icon statics: the decoded image...
  std::unique_ptr<Fl_RGB_Image> icon;  // ...which Fl_RGB_Image does not copy
};

Native *FindNative(HWND hwnd);
Native *AddNative(HWND hwnd);
// Forgets the record (the widget is deleted by the caller).
void RemoveNative(HWND hwnd);

HWND HwndOf(const Fl_Widget *widget);
// The top-level window record containing `hwnd` (itself when top-level).
Native *TopLevelOf(HWND hwnd);

}  // namespace qvfltk
