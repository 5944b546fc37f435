// User actions, as a backend (or the script driver) feeds them into the core.
// The core applies Win32's semantics: focus moves first where a mouse click
// would move it, then the control reacts (auto check boxes toggle, auto radio
// buttons clear their group, edits change their text), then the parent gets
// its notifications, synchronously, in Win32's order. Posted messages are
// dispatched before the call returns, so the effects of one action are
// complete when it returns.
//
// An action the user could not perform (disabled or hidden control, a
// control of a window that a modal window blocks, wrong kind of control, no
// such entry, no close box) changes nothing, sends nothing and returns the
// reason. Typing into a read-only edit gets as far as the click into it: the
// focus moves, then the text is refused (QvInputReadOnly).
#pragma once

#include <windows.h>

enum QvInputResult {
  QvInputDone = 0,
  QvInputNoWindow,    // not a live window
  QvInputDisabled,    // the control (or its top-level window) is disabled
  QvInputHidden,      // the control (or its top-level window) is not visible
  QvInputWrongKind,   // the action does not apply to this kind of control
  QvInputReadOnly,    // typing into an ES_READONLY edit
  QvInputNoEntry,     // no combo box entry with that text or index
  QvInputNoCloseBox,  // the window has no close box (no WS_SYSMENU)
};

// A short English reason ("control is disabled"); "" for QvInputDone.
const char *QvInputResultText(QvInputResult result);

// A mouse click on a button, check box or radio button (not a group box):
// the focus moves to it, auto check boxes and 3-state boxes advance their
// mark, auto radio buttons mark themselves and clear the other radio
// buttons of their group (WS_GROUP to the next WS_GROUP, creation order),
// then BN_CLICKED goes to the parent.
QvInputResult QvUserClick(HWND button);

// The focus moves to an edit (also a read-only one, which then refuses the
// text), and the user selects all of it and types `text` (UTF-8) one
// character at a time: each character is one change (EN_UPDATE then
// EN_CHANGE). Empty text deletes the selection: one change, none when the
// edit was already empty. Control characters are not typed; a character
// beyond the edit's limit (EM_LIMITTEXT, default 32767 bytes) is refused
// with EN_MAXTEXT. ES_NUMBER refuses non-digits.
QvInputResult QvUserType(HWND edit, const char *text);

// The focus moves to an edit (as for typing), the user selects all and
// pastes `text`: one change. A single-line edit keeps the text up to its
// first line break.
QvInputResult QvUserPaste(HWND edit, const char *text);

// One user change that leaves an edit holding `text` (what a backend's text
// widget reports after a keystroke, cut or paste): the span that differs
// from the current text is replaced as one change, within the edit's limit
// (as typed text: EN_MAXTEXT for what does not fit), without moving the
// focus. Sends nothing when `text` equals the current text.
QvInputResult QvUserEditText(HWND edit, const char *text);

// The user picks entry `index` of a combo box: the focus moves to it, the
// selection changes, then CBN_SELCHANGE goes to the parent (also when the
// entry was already selected).
QvInputResult QvUserChoose(HWND combo, int index);

// The user moves the keyboard focus to a control (Tab, or a click into
// it): WM_KILLFOCUS to the old focus, then WM_SETFOCUS to the new one, with
// the EN_/CBN_ focus notifications (EN_KILLFOCUS before EN_SETFOCUS).
// Statics and group boxes cannot take the focus.
QvInputResult QvUserFocus(HWND control);

// A key pressed in a dialog: VK_RETURN sends WM_COMMAND(BN_CLICKED) with the
// id of the focused push button, else the dialog's default button
// (DM_GETDEFID: the last BS_DEFPUSHBUTTON, IDOK when none); a disabled
// target button refuses. VK_ESCAPE sends IDCANCEL the same way.
QvInputResult QvUserKey(HWND dialog, int virtual_key);

// The close box of a top-level window: WM_CLOSE. A dialog's default
// handling turns it into WM_COMMAND IDCANCEL. Refused without WS_SYSMENU.
QvInputResult QvUserClose(HWND window);

// The index of the combo box entry whose text is exactly `text`
// (case-sensitive, first match), or -1.
int QvFindComboEntry(HWND combo, const char *text);
