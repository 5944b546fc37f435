// User input for tests, delivered to FLTK as its X event loop would deliver
// it (Fl::handle with the event state set): presses and releases at a
// widget's centre, keys into the focused widget, pastes, the close box and
// picks from a dropped-down list.
#pragma once

#include <FL/Fl_Choice.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

namespace fltktest {

// A left click: press and release at the widget's centre.
void Click(Fl_Widget *widget);
// A key pressed in `window` (to its focused widget first), with the text it
// types ("" for none) and modifier state (FL_CTRL, FL_SHIFT).
void Key(Fl_Window *window, int key, const char *text = "", int state = 0);
// The text of one paste into the focused widget of `window`.
void Paste(Fl_Window *window, const char *text);
// The window manager's close request.
void CloseBox(Fl_Window *window);
// Drops the list down with a click and picks entry `index` with the arrow
// keys and Enter, the way a keyboard user answers the list.
void Pick(Fl_Choice *choice, int index);
// Drops the list down with a click and dismisses it with Escape.
void DropDownAndEscape(Fl_Choice *choice);

}  // namespace fltktest
