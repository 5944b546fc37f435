// The seam between the window manager (the "core": windows, classes, controls,
// dialogs, focus, notifications, modal loops, all Win32 semantics) and a
// backend that puts them on a screen (FLTK) or stands in for one (headless).
//
// The core owns every piece of state. A backend mirrors it: it is told what
// changed (the QvBackend callbacks below), reads what it needs to draw with
// the queries further down, and feeds every user action back through
// input.h, never by changing a control itself. Win32 behaviour (auto check
// boxes, radio groups, notifications, focus order, default buttons) lives in
// the core only, so the same conformance tables hold for every backend.
//
// Everything runs on the program's one thread. Callbacks may not re-enter
// the core except through the queries and QvDispatchPosted(); input.h calls
// are made from a backend's own event handling (inside run_modal or wait).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What changed on a window, for QvBackend::window_changed.
enum QvChange : unsigned {
  QvChangeText = 1u << 0,       // caption, edit text, static text
  QvChangeEnabled = 1u << 1,    // EnableWindow (also owners disabled by a modal window)
  QvChangeCheck = 1u << 2,      // button mark
  QvChangeItems = 1u << 3,      // combo box entries added, removed or reset
  QvChangeSelection = 1u << 4,  // combo box selection
  QvChangeVisible = 1u << 5,    // ShowWindow, or a dialog shown by its modal loop
  QvChangeStyle = 1u << 6,      // SetWindowLongPtrA(GWL_STYLE/GWL_EXSTYLE), EM_SETREADONLY
  QvChangeIcon = 1u << 7,       // STM_SETICON / STM_SETIMAGE
};

// Fill a backend by name (`b.open = Open;`); every hook but run_modal is
// optional and may stay null.
struct QvBackend {
  const char *name = nullptr;  // "headless", "fltk"

  // Optional (null: the backend always runs).
  // Called once, before the first window or message box. Returns false when
  // the backend cannot run (e.g. no display) with the reason in *why; the
  // core then says it on stderr and CreateWindowExA, DialogBoxParamA and
  // MessageBoxA fail.
  bool (*open)(std::string *why) = nullptr;

  // Optional. A window exists, fully created (WM_CREATE done). Top-level windows come
  // before their children; a dialog's controls follow the dialog in template
  // order. Windows start hidden unless QvWindowInfo::visible says otherwise;
  // a dialog's modal loop shows it with window_changed(QvChangeVisible).
  void (*window_created)(HWND window) = nullptr;

  // Optional. A window is going away. Called for the children first (deepest first),
  // then the window; the queries still answer for it during the call.
  void (*window_destroyed)(HWND window) = nullptr;

  // Optional. Part of a window's state changed (QvChange bits). Reported for every
  // change of the core's model, user-caused ones included: a backend
  // compares with its widget and skips what already matches.
  void (*window_changed)(HWND window, unsigned what) = nullptr;

  // Optional. The keyboard focus moved (either may be NULL). The core has already sent
  // WM_KILLFOCUS/WM_SETFOCUS and their notifications.
  void (*focus_changed)(HWND old_focus, HWND new_focus) = nullptr;

  // Required. Runs the modal loop of a dialog: waits for user events, feeds them in
  // through input.h, and calls QvDispatchPosted() between events, until
  // QvModalEnded(dialog) is true. Owner disabling, focus hand-over and
  // showing the dialog are done by the core before and after.
  void (*run_modal)(HWND dialog) = nullptr;

  // Optional (null: MessageBoxA fails, returning 0). Shows a modal message box owned by `owner` (may be NULL) and returns the
  // button pressed (IDOK, IDCANCEL, IDYES, ...). The core has already
  // disabled the owner and taken the focus from it; it undoes both after.
  int (*message_box)(HWND owner, const char *text, const char *caption, UINT type) = nullptr;

  // Optional. A modal dialog has ended and is gone: its template id and the value
  // DialogBoxParamA returns. Informational (the headless transcript).
  void (*dialog_ended)(int template_id, INT_PTR result) = nullptr;

  // Optional (null: as if it returned false). GetMessageA found the queue empty outside any modal loop: wait for the
  // next event (feeding it in through input.h) and return true, or return
  // false when nothing can ever arrive (GetMessageA then reports WM_QUIT).
  bool (*wait)(void) = nullptr;
};

// Names the backend for a real screen: the process entry of a program
// (qv_winmain) names the FLTK one. The core itself knows no screen backend,
// so that it links none.
void QvSetScreenBackend(const QvBackend *(*screen)(void));

// Returns the backend in use, choosing it on first call: QV_UI_SCRIPT set or
// QV_UI=headless selects the headless backend (with the script driver when
// QV_UI_SCRIPT is set), anything else the screen backend. Returns NULL after
// saying why on stderr when the chosen backend is missing or cannot open.
const QvBackend *QvGetBackend(void);

// Replaces the backend (tests). The new one is opened at once; returns false
// (and keeps no backend) when it cannot open.
bool QvInstallBackend(const QvBackend *backend);

// ---- What the core offers a backend: queries (live windows only) ----

enum QvWindowKind {
  QvKindPlain,     // a window of a registered class (e.g. the hidden main window)
  QvKindDialog,    // a dialog box (modal or not)
  QvKindButton,    // "BUTTON": push, default push, check, radio, group box (see style)
  QvKindEdit,      // "EDIT"
  QvKindStatic,    // "STATIC": text, icon, frames
  QvKindComboBox,  // "COMBOBOX"
};

struct QvWindowInfo {
  QvWindowKind kind = QvKindPlain;
  std::string className;  // "BUTTON", "EDIT", ..., "#32770" for dialogs, or the program's class
  std::string text;       // caption or content; a combo box: its selected entry ("" when none)
  uint32_t style = 0;     // WS_*, and the class's own BS_/ES_/SS_/CBS_/DS_ bits
  uint32_t exStyle = 0;
  int id = 0;            // control id (-1 for id-less template controls); 0 for top-level windows
  HWND parent = NULL;    // NULL for top-level windows
  HWND owner = NULL;     // top-level windows: the owner, or NULL
  bool enabled = true;   // the window's own state (not its parent's)
  bool visible = false;  // the window's own WS_VISIBLE
  int check = 0;         // buttons: BST_UNCHECKED / BST_CHECKED / BST_INDETERMINATE
  int selection = -1;    // combo boxes: selected entry, -1 when none
  size_t selStart = 0;   // edits: the selection in bytes; the caret is at selEnd
  size_t selEnd = 0;
  bool hasDialogUnits = false;      // dialogs and their template controls
  RECT dialogUnits = {0, 0, 0, 0};  // left, top, right, bottom in dialog units (parent's client)
  RECT pixels = {0, 0, 0, 0};       // the core's own pixel rectangle (parent's client, or screen)
  HICON icon = NULL;                // icon statics: the image; plain windows: the class icon
  int templateId = 0;               // dialogs: the template's resource id
  std::string fontName;             // dialogs: FONT statement face ("" when none)
  int fontPointSize = 0;            // dialogs: FONT statement size (0 when none)
};

// False when `window` is not a live window.
bool QvGetWindowInfo(HWND window, QvWindowInfo *info);
// The children of `parent` in creation order (template order for dialogs).
std::vector<HWND> QvGetChildren(HWND parent);
// The entries of a combo box in list order.
std::vector<std::string> QvGetComboItems(HWND combo);
// The .ico file behind an icon handle; false for system icons (IDI_*).
bool QvGetIconData(HICON icon, const unsigned char **data, size_t *size);
// The innermost running modal dialog, NULL when none.
HWND QvActiveModal(void);
// True once EndDialog was called for `dialog` or it was destroyed.
bool QvModalEnded(HWND dialog);
// Sends every posted message (except WM_QUIT, which stays queued for
// GetMessageA) and pending WM_PAINTs of visible windows.
void QvDispatchPosted(void);
