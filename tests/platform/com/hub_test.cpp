// A hub of eight ports whose boards come and go while the program runs: the
// world file is rewritten (a new file renamed over it) and the machine seen
// through DirectShow follows within 200 ms. Only Win32, COM and DirectShow
// calls: the same source runs on the stand-in and, built for Windows, under
// Wine, where the runner keeps the registration in step with the file.
//
// QV_SIM names the world file to rewrite (tests/windows/hub_test.sh makes
// one for the Wine run); without it the test makes its own.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <dshow.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "custom_property.h"

#ifndef _WIN32
#include <unistd.h>

#include "sim_world.h"
#endif

namespace {

const HRESULT kUnplugged = (HRESULT)0x80070001L;
const auto kWithin = std::chrono::milliseconds(200);

std::string PortPath(int port) {
  return "\\\\?\\usb#vid_0000&pid_6250#hub&0&" + std::to_string(port) +
         "#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
}

std::string Narrow(const WCHAR *wide) {
  std::string out;
  for (; *wide; ++wide) out += (char)*wide;  // the paths are ASCII
  return out;
}

// A board at each of `ports`; each board's EEPROM file is its port's.
std::string HubWorld(const std::vector<int> &ports) {
  std::string text;
  for (int port : ports) {
    text += "[[device]]\nname = \"USB 6250 Video\"\npath = '" + PortPath(port) +
            "'\nchip_id = " + std::to_string(0x10 + port) + "\n[device.eeprom]\nfile = \"port" +
            std::to_string(port) + ".bin\"\n";
  }
  return text;
}

class Hub : public testing::Test {
 protected:
  void SetUp() override {
    const char *given = getenv("QV_SIM");
    if (given && given[0]) {
      world_ = given;
    } else {
#ifndef _WIN32
      char folder[] = "/tmp/qv-hub-XXXXXX";
      ASSERT_NE(mkdtemp(folder), nullptr);
      folder_ = folder;
      world_ = folder_ + "/world.toml";
      setenv("QV_SIM", world_.c_str(), 1);
      qvsim::ResetWorld();  // the world of this file, not an earlier test's
#else
      FAIL() << "QV_SIM must name the world file (tests/windows/hub_test.sh)";
#endif
    }
    Rewrite({1, 2, 3});
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  }
  void TearDown() override {
    CoUninitialize();
#ifndef _WIN32
    if (!folder_.empty()) {
      unsetenv("QV_SIM");
      std::string command = "rm -rf '" + folder_ + "'";
      EXPECT_EQ(0, system(command.c_str()));
    }
#endif
  }

  // A new file renamed over the world, as a test or demo is told to do it.
  void Rewrite(const std::vector<int> &ports) {
    const std::string next = world_ + ".next";
    FILE *f = fopen(next.c_str(), "wb");
    ASSERT_NE(f, nullptr) << next;
    const std::string text = HubWorld(ports);
    ASSERT_EQ(text.size(), fwrite(text.data(), 1, text.size(), f));
    ASSERT_EQ(0, fclose(f));
#ifdef _WIN32
    ASSERT_TRUE(MoveFileExA(next.c_str(), world_.c_str(), MOVEFILE_REPLACE_EXISTING));
#else
    ASSERT_EQ(0, rename(next.c_str(), world_.c_str()));
#endif
  }

  // The devices enumerated now: their paths, and their monikers kept.
  std::vector<std::string> Enumerate(std::vector<IMoniker *> *held = nullptr) {
    std::vector<std::string> paths;
    ICreateDevEnum *devEnum = nullptr;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_ICreateDevEnum, reinterpret_cast<void **>(&devEnum)));
    if (!devEnum) return paths;
    IEnumMoniker *monikers = nullptr;
    devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
    devEnum->Release();
    if (!monikers) return paths;
    IMoniker *moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
      IPropertyBag *bag = nullptr;
      std::string path = "(none)";
      if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                           reinterpret_cast<void **>(&bag)))) {
        VARIANT v;
        VariantInit(&v);
        if (bag->Read(L"DevicePath", &v, nullptr) == S_OK && v.vt == VT_BSTR)
          path = Narrow(v.bstrVal);
        VariantClear(&v);
        bag->Release();
      }
      paths.push_back(path);
      if (held) {
        held->push_back(moniker);
      } else {
        moniker->Release();
      }
    }
    monikers->Release();
    return paths;
  }

  // Enumerates until the paths are those of `ports`; false when that took
  // longer than kWithin.
  bool SeenWithin(const std::vector<int> &ports, std::vector<std::string> *last) {
    std::vector<std::string> wanted;
    for (int port : ports) wanted.push_back(PortPath(port));
    const auto start = std::chrono::steady_clock::now();
    do {
      *last = Enumerate();
      if (*last == wanted) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() - start < kWithin);
    *last = Enumerate();
    return false;
  }

  static ICustomProperty *Bind(IMoniker *moniker) {
    IBaseFilter *filter = nullptr;
    if (FAILED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                     reinterpret_cast<void **>(&filter))))
      return nullptr;
    ICustomProperty *custom = nullptr;
    filter->QueryInterface(IID_ICustomProperty, reinterpret_cast<void **>(&custom));
    filter->Release();
    return custom;
  }

  static HRESULT ChipId(ICustomProperty *board, ULONG *id) {
    *id = 0;
    return board->GetProperty(PROP_CHIP_ID, id);
  }

  // Register 0x20 of a board: plain storage, the board's own state.
  static HRESULT SetRegister(ICustomProperty *board, BYTE value) {
    ULONG descriptor = 0x2001;  // one register from 0x20
    HRESULT hr = board->SetProperty(PROP_REG_INDEX, &descriptor);
    return SUCCEEDED(hr) ? board->SetProperty(PROP_REG_DATA, &value) : hr;
  }
  static HRESULT GetRegister(ICustomProperty *board, BYTE *value) {
    ULONG descriptor = 0x2001;
    HRESULT hr = board->SetProperty(PROP_REG_INDEX, &descriptor);
    return SUCCEEDED(hr) ? board->GetProperty(PROP_REG_DATA, value) : hr;
  }

  std::string folder_, world_;
};

std::vector<std::string> Paths(const std::vector<int> &ports) {
  std::vector<std::string> out;
  for (int port : ports) out.push_back(PortPath(port));
  return out;
}

// Boards plugged in and pulled by rewriting the world: the enumeration
// follows, a pulled board's filter fails as an unplugged board's, a board
// that stays keeps its state and a new one answers as its entry says.
TEST_F(Hub, BoardsComeAndGoWhileTheProgramRuns) {
  std::vector<std::string> seen;
  ASSERT_TRUE(SeenWithin({1, 2, 3}, &seen)) << seen.size();
  std::vector<IMoniker *> monikers;
  ASSERT_EQ(Paths({1, 2, 3}), Enumerate(&monikers));
  ICustomProperty *one = Bind(monikers[0]);
  ICustomProperty *two = Bind(monikers[1]);
  IMoniker *twosMoniker = monikers[1];
  twosMoniker->AddRef();
  for (IMoniker *m : monikers) m->Release();
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  ASSERT_EQ(S_OK, SetRegister(one, 0x5A));
  ULONG id = 0;
  ASSERT_EQ(S_OK, ChipId(two, &id));
  EXPECT_EQ(0x12u, id);

  // Port 2 pulled, 5 and 8 plugged in.
  Rewrite({1, 3, 5, 8});
  EXPECT_TRUE(SeenWithin({1, 3, 5, 8}, &seen)) << "still seen: " << seen.size() << " devices";
  HRESULT pulled = S_OK;
  const auto start = std::chrono::steady_clock::now();
  while ((pulled = ChipId(two, &id)) == S_OK && std::chrono::steady_clock::now() - start < kWithin)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(kUnplugged, pulled);
  ICustomProperty *again = Bind(twosMoniker);
  EXPECT_EQ(nullptr, again) << "a pulled board's moniker bound";
  if (again) again->Release();
  twosMoniker->Release();
  BYTE kept = 0;
  EXPECT_EQ(S_OK, GetRegister(one, &kept));
  EXPECT_EQ(0x5A, kept) << "the board that stayed lost its state";

  monikers.clear();
  ASSERT_EQ(Paths({1, 3, 5, 8}), Enumerate(&monikers));
  ICustomProperty *eight = Bind(monikers[3]);
  for (IMoniker *m : monikers) m->Release();
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(S_OK, ChipId(eight, &id));
  EXPECT_EQ(0x18u, id);

  // Pulled for good: plugged in again, port 2 is a new board, the old
  // filter still fails.
  Rewrite({1, 2, 3, 5, 8});
  EXPECT_TRUE(SeenWithin({1, 2, 3, 5, 8}, &seen));
  EXPECT_EQ(kUnplugged, ChipId(two, &id));
  eight->Release();
  two->Release();
  one->Release();
}

// All eight ports emptied and filled again, in one step each.
TEST_F(Hub, EmptyHubAndFullHub) {
  std::vector<std::string> seen;
  Rewrite({});
  EXPECT_TRUE(SeenWithin({}, &seen)) << seen.size();
  Rewrite({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_TRUE(SeenWithin({1, 2, 3, 4, 5, 6, 7, 8}, &seen)) << seen.size();
  // Every board plugged in binds at once and answers as its entry says.
  std::vector<IMoniker *> monikers;
  ASSERT_EQ(Paths({1, 2, 3, 4, 5, 6, 7, 8}), Enumerate(&monikers));
  for (size_t i = 0; i < monikers.size(); ++i) {
    ICustomProperty *board = Bind(monikers[i]);
    monikers[i]->Release();
    ASSERT_NE(nullptr, board) << "port " << i + 1;
    ULONG id = 0;
    EXPECT_EQ(S_OK, ChipId(board, &id));
    EXPECT_EQ(0x11 + i, id);
    board->Release();
  }
}

}  // namespace
