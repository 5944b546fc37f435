// The combo-box side of the selection tables, in-process on the headless
// backend: the mapping through entry names in a sorted box, and the two
// warnings that no user action can reach through the dialog (a selection
// change with nothing selected).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "selection_combos.h"

namespace {

// Every test gets its own host window with a sorted combo box holding one entry per TunerTable
// row. Sorting makes an entry's position differ from its row, so only the name links the two:
// "ALPS TSCH6" is row 23 but sorts to entry 0.
class SelectionCombosTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QV_UI", "headless", 1);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "ComboHost";
    // Registered once for the suite, before any SetUp creates a window of this class by name.
    RegisterClassExA(&wc);
  }

  void SetUp() override {
    host_ = CreateWindowExA(0, "ComboHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, NULL, NULL,
                            GetModuleHandleA(NULL), NULL);
    ASSERT_NE(host_, nullptr);
    tuner_ = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 100,
                             100, host_, (HMENU)(INT_PTR)1134, GetModuleHandleA(NULL), NULL);
    ASSERT_NE(tuner_, nullptr);
    for (size_t row = 0; row < TunerTable.count; ++row)
      SendMessageA(tuner_, CB_ADDSTRING, 0, (LPARAM)TunerTable.rows[row].name);
  }

  // Destroying the host also destroys its child combo box, so tuner_ needs no call of its own.
  void TearDown() override { DestroyWindow(host_); }

  // A start index of -1 searches the whole box from its first entry. Without a match the result is
  // CB_ERR, which is negative, so callers check it before use.
  int EntryOf(const char *name) {
    return (int)SendMessageA(tuner_, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name);
  }

  HWND host_ = NULL;
  HWND tuner_ = NULL;
};

const std::string kInvalidIndexBox =
    "box \"QV6150/QV6250/QV6260/QV6270 EPROM Programmer\" \"Invalid Combo Box Index\"\n";
const std::string kInvalidCodeBox =
    "box \"QV6150/QV6250/QV6260/QV6270 EPROM Programmer\" \"Invalid Table Index\"\n";

TEST_F(SelectionCombosTest, SelectionMapsThroughTheNames) {
  struct Case {
    const char *entry;
    uint8_t row;
  } cases[] = {
      {"MK2 FI1216/FM1216", 0}, {"FORWARD 801FR", 21}, {"SAMSUNG 3081", 22},  // 21, 22 share 0x39
      {"OEM Tuner", 24},        {"ALPS TSCH6", 23},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    int entry = EntryOf(c.entry);
    ASSERT_GE(entry, 0);
    testing::internal::CaptureStdout();
    // Both directions are checked against the same entry. Rows 21 and 22 share a code, so a
    // mapping that went through the code could not tell them apart.
    EXPECT_EQ(SelectionToRow(tuner_, entry, TunerTable), c.row);
    EXPECT_EQ(RowToSelection(tuner_, c.row, TunerTable), entry);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}

TEST_F(SelectionCombosTest, NoSelectionWarnsAndGivesRowZero) {
  // The 25 rows give entries 0 to 24, which makes 25 the first index out of range.
  for (int selection : {-1, 25, 0x1FF}) {  // none, past the last entry, low byte 0xff
    SCOPED_TRACE(selection);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SelectionToRow(tuner_, selection, TunerTable), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kInvalidIndexBox);
  }
}

// Row 0 is the answer both for its own code 0x10 and for a code without a row, so only the
// captured box tells a match from the fallback.
TEST_F(SelectionCombosTest, CodesMapToTheirFirstRowOrWarn) {
  struct Case {
    uint8_t code;
    uint8_t row;
    bool warns;
  } cases[] = {{0x10, 0, false}, {0x39, 21, false}, {0xFF, 24, false},
               {0x20, 0, true},  {0x00, 0, true},   {0x0F, 0, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CodeToRow(tuner_, c.code, TunerTable), c.row);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warns ? kInvalidCodeBox : "");
  }
}

}  // namespace
