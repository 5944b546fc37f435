// Building and tearing down the widget of a window (QvBackend's
// window_created and window_destroyed).
#pragma once

#include <windows.h>

namespace qvfltk {

// Top-level windows get a hidden Fl_Double_Window; controls of a dialog (or
// of a program's window) a widget of their kind and style at their template
// position. Windows of a program's class inside another window, and deeper
// children, get none: the programs have none and we draw no WM_PAINT.
void CreateWidget(HWND hwnd);

// Removes the widget at once and deletes it once FLTK is out of its event
// handling (a control may go away inside its own callback).
void DestroyWidget(HWND hwnd);

}  // namespace qvfltk
