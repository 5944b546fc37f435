// Every conformance table on the headless backend, each script line acting
// as it does for a program run with QV_UI_SCRIPT. The FLTK backend runs the
// same tables on a screen (tests/platform/fltk/conformance_test.cpp).
#include <gtest/gtest.h>

#include "support/cases.h"
#include "support/headless_driver.h"

namespace uitest {
namespace {

class Headless : public ::testing::TestWithParam<const DialogCase *> {};

TEST_P(Headless, Case) {
  HeadlessDriver driver;
  RunDialogCase(*GetParam(), driver);
}

INSTANTIATE_TEST_SUITE_P(Buttons, Headless, ::testing::ValuesIn(CasesOf(ButtonCases())),
                         CaseTestName);
INSTANTIATE_TEST_SUITE_P(Edits, Headless, ::testing::ValuesIn(CasesOf(EditCases())), CaseTestName);
INSTANTIATE_TEST_SUITE_P(Combos, Headless, ::testing::ValuesIn(CasesOf(ComboCases())),
                         CaseTestName);
INSTANTIATE_TEST_SUITE_P(Dialogs, Headless, ::testing::ValuesIn(CasesOf(DialogCases())),
                         CaseTestName);

}  // namespace
}  // namespace uitest
