// qvProbe's three width fields over every width a field can show (0 to 15)
// and one more, on the real dialog procedure in-process on the headless
// backend and the simulated board: Select shows each width of the device's
// format in its own field, and the format word the dialog then sends back to
// the driver carries the same widths in the same places.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app_frame.h"
#include "backend.h"
#include "demo_dialog.h"
#include "headless/headless_backend.h"
#include "input.h"
#include "resource.h"
#include "sim_fixture.h"

namespace {

struct Width {
  unsigned width;     // in the device's format byte
  const char *shows;  // in the width field
  unsigned sentBack;  // in the format word sent back
};

// A field holds one character, read back as hex.
const Width
    kWidths[] =
        {
            {0, "0", 0},   {1, "1", 1},   {2, "2", 2},   {3, "3", 3},   {4, "4", 4},
            {5, "5", 5},   {6, "6", 6},   {7, "7", 7},   {8, "8", 8},   {9, "9", 9},
            {10, "A", 10}, {11, "B", 11}, {12, "C", 12}, {13, "D", 13}, {14, "E", 14},
            {15, "F", 15}, {16, "F", 15},  // too wide for a digit: the widest one shown, and used
};
constexpr size_t kCount = sizeof kWidths / sizeof kWidths[0];

// Device i's sub-address, read and write widths: every field sees every
// width once, and the three differ in every device.
const Width &SubWidth(size_t i) {
  return kWidths[i];
}
const Width &ReadWidth(size_t i) {
  return kWidths[(i + 6) % kCount];
}
const Width &WriteWidth(size_t i) {
  return kWidths[(i + 11) % kCount];
}
unsigned Address(size_t i) {
  return 0x10 + 2 * static_cast<unsigned>(i);
}

std::string World() {
  std::string devices;
  for (size_t i = 0; i < kCount; ++i) {
    const unsigned format = WriteWidth(i).width << 16 | ReadWidth(i).width << 8 | SubWidth(i).width;
    devices += "[[device.i2c]]\naddress = " + std::to_string(Address(i)) +
               "\nformat = " + std::to_string(format) + "\n";
  }
  return BoardWorld("", devices);
}

class WidthFieldsTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    ASSERT_TRUE(QvInstallBackend(QvHeadlessBackend()));
    QvHeadlessIo io;
    io.print = [this](const std::string &line) { transcript_ += line + "\n"; };
    QvHeadlessConfigure(io);
    OpenWorld(World());
    g_pDevice = &device;
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_DEMO), nullptr,
                                 DemoDlgProc, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    g_pDevice = nullptr;
    QvHeadlessConfigure(QvHeadlessIo{});
    SimTest::TearDown();
  }

  std::string FieldText(int id) {
    char text[16] = "";
    GetDlgItemTextA(dialog_, id, text, sizeof text);
    return text;
  }

  // The last format word the driver was given, as the trace shows it.
  std::string LastFormatSet() {
    std::string last;
    for (const std::string &line : TraceLines()) {
      if (line.rfind("set 0x101b ", 0) == 0) last = line;
    }
    return last;
  }

  HWND dialog_ = nullptr;
  std::string transcript_;
};

TEST_F(WidthFieldsTest, SelectShowsEachWidthAndSendsItBack) {
  for (size_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(testing::Message() << "device " << std::hex << Address(i));
    char address[8];
    std::snprintf(address, sizeof address, "%x", Address(i));
    ASSERT_EQ(QvUserType(GetDlgItem(dialog_, IDC_DEVICE_ADDRESS), address), QvInputDone);
    ClearTrace();
    ASSERT_EQ(QvUserClick(GetDlgItem(dialog_, IDC_SELECT)), QvInputDone);

    EXPECT_EQ(FieldText(IDC_SUB_ADDRESS_WIDTH), SubWidth(i).shows);
    EXPECT_EQ(FieldText(IDC_READ_WIDTH), ReadWidth(i).shows);
    EXPECT_EQ(FieldText(IDC_WRITE_WIDTH), WriteWidth(i).shows);
    char want[64];  // the word's bytes in memory order: sub-address, read, write, 0
    std::snprintf(want, sizeof want, "set 0x101b %02x%02x%02x00 -> 0x00000000",
                  SubWidth(i).sentBack, ReadWidth(i).sentBack, WriteWidth(i).sentBack);
    EXPECT_EQ(LastFormatSet(), want);
  }
  EXPECT_EQ(transcript_, "");
}

}  // namespace
