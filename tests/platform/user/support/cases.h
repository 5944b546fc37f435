// The conformance tables, one per behaviour, shared by every backend's run
// (the headless tests here, the FLTK ones in tests/platform/fltk). Dialogs
// from test_dialogs.h; a case that holds on one backend only says so in its
// `only` field, with the reason.
#pragma once

#include <gtest/gtest.h>

#include <stddef.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/conformance.h"

namespace uitest {

struct CaseTable {
  const DialogCase *cases;
  size_t size;
};

// Buttons: a user's click on each kind (marks, radio groups), BN_CLICKED
// after it, marks set by the program sending nothing.
CaseTable ButtonCases();
// Edits: the EN_UPDATE/EN_CHANGE pair for every change by the program or
// the user, focus order, read-only and disabled edits, limits, handlers
// that change texts while the user types.
CaseTable EditCases();
// Drop-down lists: the program's selection is silent, the user's choice
// sends CBN_SELCHANGE.
CaseTable ComboCases();
// Dialog boxes: WM_INITDIALOG and the first focus, Enter, Escape and the
// close box, message boxes and nested dialogs inside handlers, the end of
// the input, handlers that end or destroy things mid-way.
CaseTable DialogCases();

// The cases of a table as test parameters, and their test names ("3_" and
// the case's name as an identifier).
std::vector<const DialogCase *> CasesOf(CaseTable table);
std::string CaseTestName(const ::testing::TestParamInfo<const DialogCase *> &info);
// GoogleTest shows a parameter by its name, not its address.
void PrintTo(const DialogCase *c, std::ostream *os);

}  // namespace uitest
