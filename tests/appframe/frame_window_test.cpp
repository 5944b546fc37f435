// The frame run in-process: WinMain with and without a device, the hidden
// main window, its commands, and the About box. Built once per program, with
// that program's frame resources.
#include <windows.h>
#include <objbase.h>
#include <dshow.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_frame.h"
#include "frame_harness.h"
#include "frame_program.h"
#include "frame_test_ids.h"
#include "com_debug.h"
#include "sim_world.h"
#include "backend.h"
#include "input.h"
#include "property_device.h"

namespace {

const char kBoardWorld[] = "[[device]]\nname = \"USB 6250 Video\"\nchip_id = 18\n";

// COM is initialised on this thread exactly when the device enumerator can be
// created.
bool ComInitialised() {
  ICreateDevEnum *devEnum = NULL;
  HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, reinterpret_cast<void **>(&devEnum));
  // The enumerator is released at once, or the live object count checked in TearDown would be off
  // by one.
  if (devEnum != NULL) devEnum->Release();
  // Any other result fails the test instead of passing quietly for an uninitialised COM.
  EXPECT_TRUE(hr == S_OK || hr == CO_E_NOTINITIALIZED) << std::hex << hr;
  return hr == S_OK;
}

// The program's icon 107 as stored in the source tree.
std::string ProgramIconBytes() {
  std::ifstream in(std::string(QV_SOURCE_DIR "/") + kFrameProgram.iconFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string IconBytes(HICON icon) {
  const unsigned char *data = NULL;
  size_t size = 0;
  // An icon without data gives an empty string.
  if (!QvGetIconData(icon, &data, &size)) return "";
  return std::string(reinterpret_cast<const char *>(data), size);
}

QvWindowInfo Info(HWND window) {
  QvWindowInfo info;
  EXPECT_TRUE(QvGetWindowInfo(window, &info));
  return info;
}

// In the main dialog this click ends with kMainDialogResult, while the About box ends with IDOK.
void ClickOk(HWND dialog) {
  EXPECT_EQ(QvUserClick(GetDlgItem(dialog, IDOK)), QvInputDone);
}

// The queue must be empty at the end, which proves that each expected dialog opened. COM objects
// are compared with the count taken in SetUp, not with zero, so objects alive before the test do
// not count as leaks.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrameHarness();
    liveAtStart_ = QvLiveComObjects();
  }
  void TearDown() override {
    EXPECT_TRUE(g_harness.actions.empty()) << "a dialog the test expected did not open";
    EXPECT_EQ(QvLiveComObjects(), liveAtStart_) << "COM objects leaked";
  }
  // The world has to be loaded before RunWinMain, which looks for the device. The assertion leaves
  // only this helper on a bad text, so the calling test still runs on.
  void LoadWorld(const std::string &toml) {
    std::string error;
    ASSERT_TRUE(qvsim::LoadWorldText(toml, "frame test world", "/tmp", &error)) << error;
  }
  // Runs the program's entry point the way the start-up code would, with a
  // show command and a command line that the frame must ignore.
  int RunWinMain() {
    return WinMain(GetModuleHandleA(NULL), NULL, const_cast<LPSTR>("--ignored args"),
                   SW_SHOWMAXIMIZED);
  }

 private:
  long liveAtStart_ = 0;
};

TEST_F(FrameTest, WithADeviceTheDialogRunsBoundAndComStaysUp) {
  LoadWorld(kBoardWorld);
  // This action runs inside WinMain, while the main dialog is open, so it sees the device still
  // bound. The checks after RunWinMain see the state once the device is closed.
  g_harness.actions.push_back([](HWND dialog) {
    // A failed assertion leaves only the lambda. The dialog is then still open, and RunModal
    // reports it and ends it with -1.
    ASSERT_NE(g_pDevice, nullptr);
    ULONG chip = 0;
    EXPECT_TRUE(g_pDevice->GetPropertyOk(PROP_CHIP_ID, &chip));
    EXPECT_EQ(chip, 18u);
    EXPECT_TRUE(ComInitialised());
    QvWindowInfo info = Info(dialog);
    EXPECT_EQ(info.templateId, IDD_FRAME_TEST);
    EXPECT_EQ(info.owner, nullptr);
    // The harness starts this field at -1, so 0 shows that WM_INITDIALOG really came, with a zero
    // parameter.
    EXPECT_EQ(g_harness.mainInitParam, 0);
    ClickOk(dialog);
  });
  // The dialog ends with 7, yet WinMain must return 0.
  EXPECT_EQ(RunWinMain(), 0);
  EXPECT_EQ(g_pDevice, nullptr);
  EXPECT_FALSE(ComInitialised()) << "CloseDevice uninitialises COM";
  EXPECT_EQ(g_harness.endedDialogs,
            (std::vector<std::pair<int, INT_PTR>>{{IDD_FRAME_TEST, kMainDialogResult}}));
  EXPECT_TRUE(g_harness.boxes.empty()) << "the frame reports nothing itself";
}

struct NoDeviceCase {
  const char *name;
  const char *world;
};

// Each world stops the search for a device at a different point: no entry, no custom property, a
// failed binding, or another name. The frame must end up in the same state for each of them.
const NoDeviceCase kNoDeviceCases[] = {
    {"NoCaptureDevice", ""},
    {"FilterWithoutInterface", "[[device]]\nname = \"USB 6250 Video\"\ncustom_property = false\n"},
    {"BindingFails", "[[device]]\nname = \"USB 6250 Video\"\nbind = false\n"},
    {"UnknownDevice", "[[device]]\nname = \"Webcam\"\n"},
};

// FrameTest is a plain fixture, so the parameter comes from WithParamInterface instead of
// TestWithParam.
class NoDeviceTest : public FrameTest, public ::testing::WithParamInterface<NoDeviceCase> {};

TEST_P(NoDeviceTest, ComIsUninitialisedBeforeTheDialog) {
  LoadWorld(GetParam().world);
  g_harness.actions.push_back([](HWND dialog) {
    EXPECT_EQ(g_pDevice, nullptr);
    // COM must already be down while the dialog is open, not just after WinMain returns.
    EXPECT_FALSE(ComInitialised());
    ClickOk(dialog);
  });
  EXPECT_EQ(RunWinMain(), 0);
  EXPECT_EQ(g_pDevice, nullptr);
  EXPECT_FALSE(ComInitialised());
  // The main dialog still runs once without a device.
  EXPECT_EQ(g_harness.endedDialogs.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Frame, NoDeviceTest, ::testing::ValuesIn(kNoDeviceCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FrameTest, MainWindowIsRegisteredAndStaysHidden) {
  LoadWorld(kBoardWorld);
  g_harness.actions.push_back([](HWND dialog) {
    ASSERT_EQ(g_harness.topLevelWindows.size(), 1u);
    QvWindowInfo main = Info(g_harness.topLevelWindows[0]);
    // RunWinMain passes SW_SHOWMAXIMIZED, so a hidden window also shows that the show command is
    // ignored.
    EXPECT_FALSE(main.visible);
    EXPECT_EQ(main.className, kFrameProgram.className);
    EXPECT_EQ(main.text, kFrameProgram.title);
    // WS_OVERLAPPEDWINDOW is a group of bits. Masking first demands every one of them and lets
    // other style bits differ.
    EXPECT_EQ(main.style & WS_OVERLAPPEDWINDOW, static_cast<uint32_t>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(IconBytes(main.icon), ProgramIconBytes());
    EXPECT_EQ(g_hAppInstance, GetModuleHandleA(NULL));
    EXPECT_STREQ(g_szAppTitle, kFrameProgram.title);
    EXPECT_STREQ(g_szAppClass, kFrameProgram.className);
    ClickOk(dialog);
  });
  EXPECT_EQ(RunWinMain(), 0);
}

// How the About box is closed, and what it ends with.
struct AboutCloseCase {
  const char *name;
  std::function<QvInputResult(HWND)> close;
  INT_PTR result;
};

// The OK button and Enter end the box with IDOK, while Escape and the close box end it with
// IDCANCEL.
const AboutCloseCase kAboutCloseCases[] = {
    {"ClickOk", [](HWND d) { return QvUserClick(GetDlgItem(d, IDOK)); }, IDOK},
    {"Enter", [](HWND d) { return QvUserKey(d, VK_RETURN); }, IDOK},
    {"Escape", [](HWND d) { return QvUserKey(d, VK_ESCAPE); }, IDCANCEL},
    {"CloseBox", [](HWND d) { return QvUserClose(d); }, IDCANCEL},
};

class AboutTest : public FrameTest, public ::testing::WithParamInterface<AboutCloseCase> {};

// Command 104 on the hidden main window opens the About box owned by it.
TEST_P(AboutTest, Command104OpensTheAboutBox) {
  const AboutCloseCase &c = GetParam();
  LoadWorld(kBoardWorld);
  g_harness.actions.push_back([&c](HWND dialog) {
    ASSERT_EQ(g_harness.topLevelWindows.size(), 1u);
    HWND main = g_harness.topLevelWindows[0];
    // The main dialog's own action is already off the queue, so this one is at the front when the
    // About box opens.
    g_harness.actions.push_back([&c, main](HWND about) {
      QvWindowInfo info = Info(about);
      EXPECT_EQ(info.owner, main);
      EXPECT_EQ(info.templateId, g_wAboutDialogId);
      EXPECT_EQ(c.close(about), QvInputDone);
    });
    // SendMessageA returns only after the About box has closed, so the main dialog is still open
    // for the click below.
    EXPECT_EQ(SendMessageA(main, WM_COMMAND, MAKEWPARAM(104, 0), 0), 0);
    EXPECT_TRUE(IsWindow(main));
    ClickOk(dialog);
  });
  EXPECT_EQ(RunWinMain(), 0);
  // The nested About box ends first, so its entry comes before that of the main dialog.
  EXPECT_EQ(g_harness.endedDialogs,
            (std::vector<std::pair<int, INT_PTR>>{{g_wAboutDialogId, c.result},
                                                  {IDD_FRAME_TEST, kMainDialogResult}}));
}

INSTANTIATE_TEST_SUITE_P(Frame, AboutTest, ::testing::ValuesIn(kAboutCloseCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FrameTest, AboutBoxTemplate) {
  // The About box needs no device, so an empty world is enough.
  LoadWorld("");
  g_harness.actions.push_back([](HWND dialog) {
    HWND main = g_harness.topLevelWindows.at(0);
    g_harness.actions.push_back([](HWND about) {
      QvWindowInfo info = Info(about);
      EXPECT_EQ(info.text, "About");
      EXPECT_EQ(info.fontName, "System");
      EXPECT_EQ(info.fontPointSize, 8);
      const uint32_t styles = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
      EXPECT_EQ(info.style & styles, styles);
      EXPECT_EQ(info.dialogUnits.left, 22);
      EXPECT_EQ(info.dialogUnits.top, 17);
      // The rectangle holds edges, not sizes: with left at 22, a width of 230 puts the right edge
      // at 252.
      EXPECT_EQ(info.dialogUnits.right - info.dialogUnits.left, 230);
      EXPECT_EQ(info.dialogUnits.bottom - info.dialogUnits.top, 75);

      std::vector<HWND> controls = QvGetChildren(about);
      // The count is asserted before the controls are indexed, and their order is the order
      // checked below.
      ASSERT_EQ(controls.size(), 3u);
      QvWindowInfo icon = Info(controls[0]), text = Info(controls[1]), ok = Info(controls[2]);
      EXPECT_EQ(icon.kind, QvKindStatic);
      EXPECT_EQ(icon.id, 2);
      // The static type is a number in the low style bits, not a flag, so it is masked out and
      // compared as a whole.
      EXPECT_EQ(icon.style & SS_TYPEMASK, static_cast<uint32_t>(SS_ICON));
      EXPECT_EQ(IconBytes(icon.icon), ProgramIconBytes());
      EXPECT_EQ(icon.dialogUnits.left, 14);
      EXPECT_EQ(icon.dialogUnits.top, 9);
      // The edges 14 to 30 and 9 to 25 make the icon 16 by 16 dialog units.
      EXPECT_EQ(icon.dialogUnits.right, 30);
      EXPECT_EQ(icon.dialogUnits.bottom, 25);

      EXPECT_EQ(text.kind, QvKindStatic);
      EXPECT_EQ(text.text, kFrameProgram.aboutText);
      EXPECT_EQ(text.id, -1);
      // With SS_NOPREFIX an ampersand in the text is drawn as it stands and does not underline the
      // next character.
      EXPECT_TRUE(text.style & SS_NOPREFIX);
      EXPECT_EQ(text.dialogUnits.left, 49);
      EXPECT_EQ(text.dialogUnits.top, 10);
      EXPECT_EQ(text.dialogUnits.right, 49 + 119);
      EXPECT_EQ(text.dialogUnits.bottom, 10 + 8);

      EXPECT_EQ(ok.kind, QvKindButton);
      EXPECT_EQ(ok.text, "OK");
      EXPECT_EQ(ok.id, IDOK);
      // The button type is also a number under a mask. BS_DEFPUSHBUTTON makes this the button that
      // Enter presses.
      EXPECT_EQ(ok.style & BS_TYPEMASK, static_cast<uint32_t>(BS_DEFPUSHBUTTON));
      EXPECT_EQ(ok.dialogUnits.left, 195);
      EXPECT_EQ(ok.dialogUnits.top, 6);
      EXPECT_EQ(ok.dialogUnits.right, 195 + 30);
      EXPECT_EQ(ok.dialogUnits.bottom, 6 + 11);
      ClickOk(about);
    });
    SendMessageA(main, WM_COMMAND, MAKEWPARAM(104, 0), 0);
    ClickOk(dialog);
  });
  EXPECT_EQ(RunWinMain(), 0);
}

// Command 105 destroys the hidden window, whose WM_DESTROY posts a quit
// message with code 0; any other command goes to DefWindowProcA.
TEST_F(FrameTest, Command105DestroysTheMainWindow) {
  LoadWorld("");
  g_harness.actions.push_back([](HWND dialog) {
    HWND main = g_harness.topLevelWindows.at(0);
    // Command 106 stands for the commands the frame does not handle: it must return 0 and leave
    // the window alive.
    EXPECT_EQ(SendMessageA(main, WM_COMMAND, MAKEWPARAM(106, 0), 0), 0);
    EXPECT_EQ(SendMessageA(main, WM_PAINT, 0, 0), 0);
    EXPECT_TRUE(IsWindow(main));
    MSG msg;
    // No quit message may be waiting yet, so the one found below must come from command 105.
    EXPECT_FALSE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));

    EXPECT_EQ(SendMessageA(main, WM_COMMAND, MAKEWPARAM(105, 0), 0), 0);
    EXPECT_FALSE(IsWindow(main));
    // PM_REMOVE takes the quit message off the thread's queue, so it cannot end a later message
    // loop on this thread.
    ASSERT_TRUE(PeekMessageA(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    // The main dialog has no owner, so it outlives the destroyed window and still takes the click.
    ClickOk(dialog);
  });
  EXPECT_EQ(RunWinMain(), 0);
  EXPECT_EQ(g_harness.endedDialogs.size(), 1u) << "no About box";
}

}  // namespace
