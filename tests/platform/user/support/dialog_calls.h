// What the tables need beyond the calls a program makes: a dialog run from
// a template table, a control's state as the tables compare it, and whether
// a finished run left windows behind. The stand-in answers from its own
// model (stand_in_calls.cpp); the Windows build of the tables answers
// through Win32 (windows/conformance).
#pragma once

#include <windows.h>

#include <string>

#include "resource_table.h"

namespace uitest {

// Runs `dialog` modally, as DialogBoxParamA runs a dialog resource.
INT_PTR RunTemplateDialog(const QvDialogTemplate *dialog, HWND owner, DLGPROC proc, LPARAM param);

struct ControlState {
  std::string text;  // a drop-down list: its selected entry
  bool enabled = false;
  int check = 0;  // buttons' BST_*; 0 for every other control
};
bool ReadControl(HWND control, ControlState *out);

// After a call made by the program at a step: what it posted has run.
void SettleProgramCall();

// True when `dialog`, ended, left none of its windows behind.
bool LeftNothingBehind(HWND dialog);

}  // namespace uitest
