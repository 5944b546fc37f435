// Showing the core's model in the widgets (QvBackend::window_changed).
// Only what differs from the widget is touched: a program's SetWindowTextA
// with the text the edit already shows changes nothing on the screen, and
// no FLTK callback fires (Fl_Input::value() and Fl_Choice::value() never
// call back), so nothing echoes back into the core as a user change.
#pragma once

#include <windows.h>

#include "backend.h"
#include "native.h"

namespace qvfltk {

// Applies the QvChange bits in `what` (~0u: everything) to hwnd's widget.
void Mirror(HWND hwnd, unsigned what);

// Top-level windows (top_window.cpp).
void MirrorTopLevel(Native *n, const QvWindowInfo &info, unsigned what);

}  // namespace qvfltk
