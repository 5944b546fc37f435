// Conformance cases in the style of Wine's user32 tests: a dialog runs
// modally; each step is one user action (a script line) or one call of the
// program; after the step the dialog procedure must have received exactly
// the listed messages, in order, and the listed controls must be in the
// listed state. A Driver says how a backend's user performs the script
// lines and how the run hooks into the backend's modal loops, so the same
// tables (cases.h) run headless and on a screen.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "resource_table.h"

namespace uitest {

// One message as the dialog procedure saw it. For WM_COMMAND: the control id
// and notification code; other messages carry 0, 0.
struct Note {
  UINT msg;
  int id;
  int code;
};
bool operator==(const Note &a, const Note &b);
std::string Describe(const std::vector<Note> &notes);

// Shorthands for the tables.
Note Cmd(int id, int code);
Note Msg(UINT msg);
inline Note Update(int id) {
  return Cmd(id, EN_UPDATE);
}
inline Note Change(int id) {
  return Cmd(id, EN_CHANGE);
}
inline Note GotFocus(int id) {
  return Cmd(id, EN_SETFOCUS);
}
inline Note LostFocus(int id) {
  return Cmd(id, EN_KILLFOCUS);
}
inline Note Clicked(int id) {
  return Cmd(id, BN_CLICKED);
}
inline Note Enabled(bool on) {
  return Note{WM_ENABLE, 0, on ? 1 : 0};
}
inline Note Destroyed() {
  return Msg(WM_DESTROY);
}

struct Expect {
  int id;
  const char *text;  // nullptr: not checked
  int enabled;       // -1: not checked
  int checked;       // -1: not checked
};

// A reaction of the dialog procedure to one message, for re-entrancy cases;
// returns true when it handled the message (then *result is returned).
using Reaction = bool (*)(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, INT_PTR *result);
// A call made at this step: by the program, or a backend's own input that
// has no script line (a screen-only case pressing Tab).
using ProgramCall = void (*)(HWND dialog);

struct Step {
  const char *action;   // script line, or nullptr when `program` acts
  ProgramCall program;  // nullptr when `action` acts
  std::vector<Note> notes;
  std::vector<Expect> after;
};

// A case that holds on one backend only names it and says why (drawing, or a
// difference the backends are meant to have). Empty: every backend.
struct Only {
  const char *backend;  // Driver::Name()
  const char *why;
};

// A case known to come out differently on one backend, the way Wine's own
// tests mark a known difference: it still runs there, its mismatches are
// shown and not counted, and a run that matches fails ("remove the mark").
struct Todo {
  const char *backend;  // Driver::Name()
  const char *why;
};

struct DialogCase {
  const char *name;
  const QvDialogTemplate *dialog;
  Reaction react;  // nullptr: WM_INITDIALOG returns TRUE, IDOK/IDCANCEL end the dialog
  std::vector<Step> steps;
  INT_PTR result;                       // what the modal call returns
  std::vector<std::string> transcript;  // every headless line of the run, in order
  std::vector<Note> start;              // messages before the first step (WM_INITDIALOG...)
  Only only = {nullptr, nullptr};
  Todo todo = {nullptr, nullptr};
};

// How a backend runs the cases.
class Driver {
 public:
  // Asked each time a modal loop waits for the user, with the innermost
  // modal dialog: performs the next step and returns true, or returns false
  // when the steps have run out.
  using Next = std::function<bool(HWND active)>;
  using Print = std::function<void(const std::string &line)>;

  virtual ~Driver() = default;
  // "headless", "fltk", "wine" (as in Only::backend).
  virtual const char *Name() const = 0;
  // Installs the backend so that its modal loops ask `next` for input and,
  // once it returns false, close their dialog as the close box would (a
  // dialog still open is ended with -1 after `abandoned ID`). Message boxes
  // are answered with their default button. Transcript lines go to `print`:
  // `box "CAPTION" "TEXT"`, `ctl ...` for show, `abandoned ID`, `end ID
  // RESULT`.
  virtual bool Install(Next next, Print print) = 0;
  // Forgets what Install was given, once the case's dialog has returned.
  virtual void Uninstall() = 0;
  // Carries out script line `number` on `active`. False when the line has
  // nothing for this backend's user to do (malformed, no such control, a
  // control of another kind, no such entry): nothing happened, and the
  // table must expect `error NUMBER: ...` for it.
  virtual bool Perform(const char *line, int number, HWND active) = 0;
  // True when the transcript says why a line could not act (`error N:
  // why`), as the script driver does; otherwise those lines are left out of
  // the comparison.
  virtual bool ReportsRefusals() const = 0;
  // The backend's own checks after each step while the dialog lives.
  virtual void CheckShown(HWND active, const std::string &where) = 0;
};

// The creation parameter every case's dialog gets (WM_INITDIALOG's lParam).
const LPARAM kCaseParam = 0x5EED;

// Runs one case through `driver` and reports every mismatch through
// GoogleTest (with the backend, case and step named). A case limited to
// another backend is skipped with its reason; one marked for this backend
// must mismatch (see Todo).
void RunDialogCase(const DialogCase &c, Driver &driver);

// Messages the recording dialog procedure notes: WM_INITDIALOG, WM_COMMAND,
// WM_CLOSE, WM_DESTROY, WM_ENABLE. Tests may read the current list.
const std::vector<Note> &Recorded();

// The dialog procedure the cases run with: records, then lets the reaction
// act, then does the default (TRUE from WM_INITDIALOG, IDOK and IDCANCEL
// end the dialog). RunDialogCase sets the case's reaction; SetReaction
// replaces it (nullptr: none) for runs outside it.
INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
void SetReaction(Reaction react);

// The dialog handle seen by the latest WM_INITDIALOG.
HWND CurrentDialog();

}  // namespace uitest
