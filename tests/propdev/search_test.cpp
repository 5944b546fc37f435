// Finding and binding the capture filter: the order of the searches, the
// prefix test, the registry name and its limits, probing, release, and that
// every COM reference received is given back.
#include <string>
#include <vector>

#include "board.h"
#include "com_debug.h"
#include "filter.h"
#include "sim_fixture.h"

namespace {

const char kTwainKey[] =
    "[registry.\"System\\\\CurrentControlSet\\\\Services\\\\USB6200\\\\TwainDS\"]\n";

// A [[device]] table whose chip number tells which device got bound.
std::string Device(const std::string &name, int chipId, const std::string &keys = "") {
  return "[[device]]\nname = \"" + name + "\"\nchip_id = " + std::to_string(chipId) + "\n" + keys;
}
std::string UnnamedDevice(int chipId) {
  return "[[device]]\nchip_id = " + std::to_string(chipId) + "\n";
}
std::string DsName(const std::string &value) {
  return kTwainKey + ("DSName = \"" + value + "\"\n");
}
// The value as REG_BINARY bytes, stored without a terminator.
std::string DsNameBytes(const std::string &value) {
  std::string list;
  for (unsigned char c : value) list += (list.empty() ? "" : ", ") + std::to_string(c);
  return kTwainKey + ("DSName = [" + list + "]\n");
}

const std::string k255(241, 'x');  // "USB 6260 Video" + k255: 255 bytes
const std::string k256Text = "USB 6260 Video" + std::string(242, 'y');  // 256 bytes
const std::string kLongName = "USB 6250 Video" + std::string(400, 'x');
std::string Repeat(const std::string &s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

struct SearchCase {
  const char *name;
  std::string world;
  int boundChip;    // 0: Open fails
  LONG lastResult;  // after Open
  int filterChip;   // the device FindCaptureFilter returns; 0: none
};
std::ostream &operator<<(std::ostream &os, const SearchCase &c) {
  return os << c.name;
}

const SearchCase kSearchCases[] = {
    {"default name comes before the known list",
     Device("USB 6200 Video", 1) + Device("USB 6250 Video", 2), 2, 0, 2},
    {"known list in its order", Device("USB 6151 Camera", 1) + Device("USB 6270 Video", 2), 2, 0,
     2},
    {"last known name", Device("Other Camera", 1) + Device("USB 6150 Camera", 2), 2, 0, 2},
    {"registry name is a case-sensitive prefix",
     DsName("USB 6250 Video") + Device("USB 6251 Video", 1) + Device("usb 6250 video", 2) +
         Device("USB 6250 Video #2", 3),
     3, 0, 3},
    // The default name stands in only for a missing value.
    {"registry name not found: the known list",
     DsName("Board X") + Device("USB 6250 Video", 1) + Device("USB 6200 Video", 2), 2, 0, 2},
    {"empty registry name binds the first named device",
     DsName("") + UnnamedDevice(1) + Device("Some Camera", 2) + Device("USB 6250 Video", 3), 2, 0,
     2},
    {"empty registry name, first device without the interface",
     DsName("") + Device("Some Camera", 1, "custom_property = false\n") +
         Device("USB 6250 Video", 2),
     0, E_NOINTERFACE, 1},
    {"registry name of 255 bytes is used",
     DsName("USB 6260 Video" + k255) + Device("USB 6260 Video" + k255, 1) +
         Device("USB 6250 Video", 2),
     1, 0, 1},
    {"registry name over 256 bytes counts as missing",
     DsName(k256Text) + Device(k256Text, 1) + Device("USB 6250 Video", 2), 2, 0, 2},
    {"registry name of 256 bytes without terminator",
     DsNameBytes(k256Text) + Device("USB 6260 Video", 1) + Device(k256Text + "z", 2), 2, 0, 2},
    {"two matching devices: the first", DsName("Cam") + Device("Cam A", 1) + Device("Cam B", 2), 1,
     0, 1},
    {"failing bind is passed over",
     Device("USB 6250 Video", 1, "bind = false\n") + Device("USB 6250 Video", 2), 2, 0, 2},
    {"unreadable name is skipped", UnnamedDevice(1) + Device("USB 6250 Video", 2), 2, 0, 2},
    {"filter without the interface ends the search",
     Device("USB 6250 Video", 1, "custom_property = false\n") + Device("USB 6200 Video", 2), 0,
     E_NOINTERFACE, 1},
    {"empty category", "", 0, S_FALSE, 0},
    {"names read, none matches", Device("Webcam", 1), 0, S_OK, 0},
    // What stays is the last call made: here the failed name read.
    {"last name unreadable", Device("Webcam", 1) + UnnamedDevice(2), 0,
     HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), 0},
    {"friendly name longer than the name buffer", Device(kLongName, 1), 1, 0, 1},
    {"long multi-byte friendly name is cut between characters",
     DsName(std::string(250, 'A')) + Device(std::string(250, 'A') + Repeat("\u00e9", 100), 1), 1, 0,
     1},
};

class SearchTest : public SimTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTest, OpenBindsTheExpectedDevice) {
  const SearchCase &c = GetParam();
  LoadWorld(c.world);
  // Unbound, the Ok form leaves 6 behind: every expected result, 0 included,
  // must then come from the search itself.
  ULONG seed = 0;
  ASSERT_TRUE(device.GetPropertyOk(PROP_CHIP_ID, &seed));
  ASSERT_EQ(device.GetLastResult(), ERROR_INVALID_HANDLE);
  ICustomProperty *bound = device.Open();
  EXPECT_EQ(device.GetLastResult(), c.lastResult);
  if (c.boundChip == 0) {
    EXPECT_EQ(bound, nullptr);
    ULONG chip = 0;
    EXPECT_EQ(device.GetPropertyRaw(PROP_CHIP_ID, &chip), ERROR_INVALID_HANDLE);
    return;
  }
  ASSERT_NE(bound, nullptr);
  ULONG chip = 0;
  ASSERT_TRUE(device.GetPropertyOk(PROP_CHIP_ID, &chip));
  EXPECT_EQ(chip, static_cast<ULONG>(c.boundChip));
}

// The chip of the board behind a filter, also one without ICustomProperty;
// 0 for no filter.
int ChipOf(IBaseFilter *filter) {
  if (filter == nullptr) return 0;
  qvsim::IQvSimBoard *board = nullptr;
  if (FAILED(filter->QueryInterface(qvsim::IID_IQvSimBoard, reinterpret_cast<void **>(&board))))
    return -1;
  const int chip = static_cast<int>(board->SimBoard()->Summary().chipId);
  board->Release();
  return chip;
}

// The same search as Open's, without binding: registry name first, then the
// known list; the interface is not asked for.
TEST_P(SearchTest, FindCaptureFilterReturnsTheExpectedDevice) {
  const SearchCase &c = GetParam();
  LoadWorld(c.world);
  IBaseFilter *filter = device.FindCaptureFilter();
  EXPECT_EQ(ChipOf(filter), c.filterChip);
  if (filter != nullptr) filter->Release();
}

INSTANTIATE_TEST_SUITE_P(Binding, SearchTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto &info) {
                           std::string name;
                           for (const char *c = info.param.name; *c; ++c)
                             if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(SimTest, IsPresentKeepsTheBinding) {
  OpenWorld(DsName("Board A") + Device("Board A", 7));
  EXPECT_TRUE(device.IsPresent());
  EXPECT_TRUE(device.IsPresentByName("Board A"));
  EXPECT_FALSE(device.IsPresentByName("Board B"));
  ULONG chip = 0;
  ASSERT_TRUE(device.GetPropertyOk(PROP_CHIP_ID, &chip));
  EXPECT_EQ(chip, 7u);
}

TEST_F(SimTest, IsPresentOnAnUnboundObjectBindsNothing) {
  LoadWorld(Device("USB 6250 Video", 1) + Device("USB 6200 Video", 2, "custom_property = false\n"));
  EXPECT_TRUE(device.IsPresent());
  EXPECT_FALSE(device.IsPresentByName("USB 6200 Video"));
  EXPECT_EQ(device.GetLastResult(), E_NOINTERFACE);
  ULONG chip = 0;
  EXPECT_EQ(device.GetPropertyRaw(PROP_CHIP_ID, &chip), ERROR_INVALID_HANDLE);
}

// A new binding overwrites the field without releasing what it held (the
// probe relies on that): the earlier interface stays alive for its holder.
TEST_F(SimTest, OpenByNameLeavesThePreviousBindingAlive) {
  LoadWorld(Device("Board A", 7) + Device("Board B", 9));
  ICustomProperty *first = device.OpenByName("Board A");
  ASSERT_NE(first, nullptr);
  const long liveWithFirst = QvLiveComObjects();
  ASSERT_NE(device.OpenByName("Board B"), nullptr);
  EXPECT_EQ(QvLiveComObjects(), liveWithFirst + 1);
  ULONG chip = 0;
  EXPECT_EQ(first->GetProperty(PROP_CHIP_ID, &chip), S_OK);
  EXPECT_EQ(chip, 7u);
  first->Release();
  ASSERT_TRUE(device.GetPropertyOk(PROP_CHIP_ID, &chip));
  EXPECT_EQ(chip, 9u);
}

TEST_F(SimTest, SecondCloseDoesNothing) {
  OpenWorld(BoardWorld());
  ULONG word = 0;
  EXPECT_FALSE(device.GetPropertyOk(0x1234, &word));
  const LONG failure = device.GetLastResult();
  device.Close();
  device.Close();
  EXPECT_EQ(device.GetLastResult(), failure);
  EXPECT_EQ(device.GetPropertyRaw(PROP_CHIP_ID, &word), ERROR_INVALID_HANDLE);
}

TEST_F(SimTest, RepeatedBindingsReleaseEverything) {
  LoadWorld(Device("Webcam", 1) + Device("USB 6250 Video", 2, "bind = false\n") +
            Device("USB 6150 Camera", 3));
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(device.Open(), nullptr);
    device.Close();
  }
  IBaseFilter *filter = device.FindCaptureFilter();
  ASSERT_NE(filter, nullptr);
  filter->Release();
  EXPECT_EQ(device.FindCaptureFilterByName("USB 6200"), nullptr);
}

TEST_F(SimTest, FindKnownCaptureFilterWithoutKnownDevices) {
  LoadWorld(Device("Webcam", 1) + Device("USB 6250", 2));
  EXPECT_EQ(device.FindKnownCaptureFilter(), nullptr);
  IBaseFilter *filter = device.FindCaptureFilterByName("USB 6250");
  ASSERT_NE(filter, nullptr);
  filter->Release();
}

}  // namespace

namespace {

// The tool tells boards apart by their paths and names the one Open bound.
TEST_F(SimTest, ListingGivesPathsAndOpenTellsWhichDeviceItBound) {
  LoadWorld(DsName("USB 6250 Video") + Device("Some Camera", 1, "custom_property = false\n") +
            Device("USB 6250 Video", 2, "path = \"\\\\\\\\?\\\\usb#hub1-port3\"\n") +
            Device("USB 6250 Video", 3));
  CaptureDeviceName names[4];
  ASSERT_EQ(3u, device.ListCaptureDevices(names, 4));
  // A path of its own where the world gives one, else one from the position.
  EXPECT_STREQ("\\\\?\\usb#vid_0000&pid_6250#qvsim&0&1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global",
               names[0].path);
  EXPECT_STREQ("\\\\?\\usb#hub1-port3", names[1].path);
  EXPECT_STREQ("\\\\?\\usb#vid_0000&pid_6250#qvsim&0&3#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global",
               names[2].path);
  ASSERT_NE(nullptr, device.Open());
  EXPECT_EQ(1u, device.FoundDeviceIndex());
  device.Close();
  ASSERT_NE(nullptr, device.OpenAt(2));
  EXPECT_EQ(2u, device.FoundDeviceIndex());
  device.Close();
  EXPECT_EQ(nullptr, device.FindCaptureFilterByName("Nothing"));
  EXPECT_EQ(static_cast<size_t>(-1), device.FoundDeviceIndex());
}

}  // namespace
