// Conformance cases in the style of Wine's user32 tests: a dialog runs
// modally; each step is one user action (a script line, through the same
// input path every backend uses) or one call of the program; after the step
// the dialog procedure must have received exactly the listed messages, in
// order, and the listed controls must be in the listed state.
#pragma once

#include <windows.h>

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
// A call the program makes at this step.
using ProgramCall = void (*)(HWND dialog);

struct Step {
  const char *action;   // script line, or nullptr when `program` acts
  ProgramCall program;  // nullptr when `action` acts
  std::vector<Note> notes;
  std::vector<Expect> after;
};

struct DialogCase {
  const char *name;
  const QvDialogTemplate *dialog;
  Reaction react;  // nullptr: WM_INITDIALOG returns TRUE, IDOK/IDCANCEL end the dialog
  std::vector<Step> steps;
  INT_PTR result;                       // what the modal call returns
  std::vector<std::string> transcript;  // every headless line of the run, in order
  std::vector<Note> start;              // messages before the first step (WM_INITDIALOG...)
};

// Runs one case under the headless backend and reports every mismatch
// through GoogleTest (with the case and step named).
void RunDialogCase(const DialogCase &c);

// Messages the recording dialog procedure notes: WM_INITDIALOG, WM_COMMAND,
// WM_CLOSE, WM_DESTROY, WM_ENABLE. Tests may read the current list.
const std::vector<Note> &Recorded();

// The dialog procedure the cases run with (records, then reacts).
INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The dialog handle seen by WM_INITDIALOG in the running case.
HWND CurrentDialog();

}  // namespace uitest
