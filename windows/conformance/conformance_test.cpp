// Every conformance table on real Win32, under Wine: the same rows the
// stand-in runs headless and on FLTK.
#include <gtest/gtest.h>

#include "support/cases.h"
#include "wine_driver.h"

namespace uitest {
namespace {

class Wine : public ::testing::TestWithParam<const DialogCase *> {};

TEST_P(Wine, Case) {
  WineDriver driver;
  RunDialogCase(*GetParam(), driver);
}

INSTANTIATE_TEST_SUITE_P(Buttons, Wine, ::testing::ValuesIn(CasesOf(ButtonCases())), CaseTestName);
INSTANTIATE_TEST_SUITE_P(Edits, Wine, ::testing::ValuesIn(CasesOf(EditCases())), CaseTestName);
INSTANTIATE_TEST_SUITE_P(Combos, Wine, ::testing::ValuesIn(CasesOf(ComboCases())), CaseTestName);
INSTANTIATE_TEST_SUITE_P(Dialogs, Wine, ::testing::ValuesIn(CasesOf(DialogCases())), CaseTestName);

}  // namespace
}  // namespace uitest
