// User actions from the widgets into the core (input.h), and the keyboard
// focus kept in step between the core and FLTK.
//
// FLTK changes some widgets before telling us (the entry picked in an
// Fl_Choice, the text typed into an Fl_Input); after every action the
// widget is brought back to the core's state, which also undoes what the
// core refused. Focus: FLTK reports focus-in before focus-out, so only the
// widget gaining the focus is reported and the core sends EN_KILLFOCUS to
// the old one before EN_SETFOCUS to the new; the core's answer comes back
// through CoreFocusChanged, which moves FLTK's focus with take_focus().
#pragma once

#include <windows.h>

namespace qvfltk {

void UserClicked(HWND button);
void UserEdited(HWND edit, const char *text);
void UserChose(HWND combo, int index);
// A widget took FLTK's focus; nothing happens when the core put it there.
void UserFocused(HWND control);
void UserKey(HWND dialog, int virtualKey);
void UserClosed(HWND window);
// Tab / Shift+Tab in a dialog: the next (previous) enabled, visible
// WS_TABSTOP control in template order, wrapping around.
void UserTabbed(HWND dialog, bool backwards);

// The core moved the focus (QvBackend::focus_changed).
void CoreFocusChanged(HWND oldFocus, HWND newFocus);
// Makes FLTK's focus match the core's again; run after every event.
void AlignFocus();
// A window is going away: forget it as the focus.
void ForgetFocus(HWND window);

// The control Tab moves to from `from` (NULL: from before the first).
// Exposed for tests.
HWND NextTabStop(HWND dialog, HWND from, bool backwards);

}  // namespace qvfltk
