// The driver's property pages: which filter they are shown for, and that the
// binding and every reference are left as they were.
#include <string>
#include <vector>

#include "backend.h"
#include "headless/headless_backend.h"
#include "input.h"
#include "sim_fixture.h"

namespace {

// The backslashes are escaped twice, once for C++ and once for the world text, so four here stand
// for one in the key.
const char kTwainKey[] =
    "[registry.\"System\\\\CurrentControlSet\\\\Services\\\\USB6200\\\\TwainDS\"]\n";

// The chip number is what the tests later look for in the page texts, to tell which device was
// used.
std::string Device(const std::string &name, int chipId) {
  return "[[device]]\nname = \"" + name + "\"\nchip_id = " + std::to_string(chipId) + "\n";
}

// Runs the pages headless: each frame that opens is recorded (owner and
// texts) and closed with its OK button.
class PagesTest : public SimTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, then the backend is configured and installed, so that the
    // callbacks are in place before a page can open.
    SimTest::SetUp();
    QvHeadlessIo io;
    io.next = [this](HWND active) {
      QvWindowInfo info;
      if (!QvGetWindowInfo(active, &info)) return false;
      owners_.push_back(info.owner);
      // Each text ends in a newline, which lets a test match a whole line: "Chip number: 18\n"
      // can't be satisfied by 180.
      std::string texts;
      for (HWND child : QvGetChildren(active)) {
        QvWindowInfo control;
        if (QvGetWindowInfo(child, &control)) texts += control.text + "\n";
      }
      frames_.push_back(texts);
      // Clicking OK ends the frame's modal loop; a click that isn't carried out is reported as
      // false.
      return QvUserClick(GetDlgItem(active, IDOK)) == QvInputDone;
    };
    io.print = [this](const std::string &line) { transcript_.push_back(line); };
    QvHeadlessConfigure(io);
    ASSERT_TRUE(QvInstallBackend(QvHeadlessBackend()));
  }

  std::vector<std::string> frames_;  // the texts of each frame shown
  std::vector<HWND> owners_;
  std::vector<std::string> transcript_;
};

TEST_F(PagesTest, ShownForTheNamedFilter) {
  LoadWorld(Device("USB 6200 Video", 17) + Device("USB 6250 Video", 18));
  device.ShowPropertyPagesByName(NULL, "USB 6250 Video");
  ASSERT_EQ(frames_.size(), 1u);
  EXPECT_NE(frames_[0].find("Chip number: 18\n"), std::string::npos) << frames_[0];
  EXPECT_EQ(owners_[0], nullptr);
  EXPECT_EQ(device.GetLastResult(), S_OK);
  ASSERT_FALSE(transcript_.empty());
  EXPECT_EQ(transcript_.back().substr(transcript_.back().size() - 2), " 1");
}

// The requested name is absent, so the search moves on to the known names. "Webcam" isn't one of
// them and is passed over although it comes first.
TEST_F(PagesTest, FallsBackToTheKnownList) {
  LoadWorld(Device("Webcam", 1) + Device("USB 6151 Camera", 20));
  device.ShowPropertyPagesByName(NULL, "USB 6200 Video");
  ASSERT_EQ(frames_.size(), 1u);
  EXPECT_NE(frames_[0].find("Chip number: 20\n"), std::string::npos) << frames_[0];
}

TEST_F(PagesTest, NothingShownWithoutAFilter) {
  LoadWorld(Device("Webcam", 1));
  device.ShowPropertyPagesByName(NULL, "USB 6200 Video");
  EXPECT_TRUE(frames_.empty());
  EXPECT_TRUE(transcript_.empty());
}

// Board B is second in the world, so chip 19 can come only from the registry name. Reading the
// chip afterwards shows that the object is still bound to that board.
TEST_F(PagesTest, RegistryNameChoosesAndTheBindingStays) {
  OpenWorld(kTwainKey + std::string("DSName = \"Board B\"\n") + Device("Board A", 17) +
            Device("Board B", 19));
  device.ShowPropertyPages(NULL);
  ASSERT_EQ(frames_.size(), 1u);
  EXPECT_NE(frames_[0].find("Chip number: 19\n"), std::string::npos) << frames_[0];
  ULONG chip = 0;
  ASSERT_TRUE(device.GetPropertyOk(PROP_CHIP_ID, &chip));
  EXPECT_EQ(chip, 19u);
}

}  // namespace
