// Runs a conformance case (the UI tests' DialogCase) on the screen through
// the FLTK backend: each script line becomes the input a user would give
// the real window (fake_events.h), performed from inside the backend's
// modal loop. After each step the dialog procedure must have seen the
// listed messages, the controls must be in the listed state, and every
// widget must show its control's state (text, mark, selection, enabled).
//
// Script lines mean what the user does on the screen:
//   click ID         press and release on the control
//   type ID TEXT     click into the edit, Ctrl+A, then one key per character
//                    (empty TEXT: BackSpace)
//   paste ID TEXT    click into the edit, Ctrl+A, then one paste
//   choose ID TEXT   drop the list down, arrow keys to TEXT, Enter
//   focus ID         Tab until the control has the focus
//   key enter | key escape | close (the window manager's close request)
// When the steps run out the dialog is closed as with the close box, and
// ended with -1 when that does not end it. The headless transcript of a
// case is not checked here.
#pragma once

#include "support/conformance.h"

namespace fltktest {

void RunOnScreen(const uitest::DialogCase &c);

}  // namespace fltktest
