// Finding devices: the enumerator, monikers, property bags and the filters
// they bind, with every reference accounted for.
#include <windows.h>
#include <dshow.h>

#include <gtest/gtest.h>

#include "../../sim/sim_temp_dir.h"
#include "com_debug.h"
#include "custom_property.h"
#include "filter.h"
#include "sim_world.h"

namespace {



// Runs the device search against a simulated machine: a world text describes the devices, the
// system device enumerator hands out a moniker for each, and a moniker leads to a property bag
// with its names or to a filter with its interfaces. The fixture loads the world, starts COM and
// notes how many COM objects are alive; TearDown expects the same number, so a forgotten Release
// fails the test that forgot it. Helpers that return an interface pass its reference to the
// caller. Some tests load another world midway, which the next enumeration then shows.
const HRESULT kNoSuchValue = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

const char kWorld[] = R"(
[[device]]
name = "USB 6250 Video"
[device.eeprom]

[[device]]

[[device]]
name = "USB 6200 Video"
bind = false

[[device]]
name = "USB 6150 Camera"
custom_property = false

[[device]]
name = "Kamera \u00fc \U0001F600"
)";

class Enumeration : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(qvsim::LoadWorldText(kWorld, "world.toml", dir_.path(), &error)) << error;
    // S_OK, not just success: CoInitialize gives S_FALSE when the thread is already initialized,
    // which would betray an earlier test that did not uninitialize.
    ASSERT_EQ(CoInitialize(NULL), S_OK);
    // Taken after the setup, so objects already alive at this point are not blamed on the test.
    live_ = QvLiveComObjects();
  }
  void TearDown() override {
    EXPECT_EQ(QvLiveComObjects(), live_) << "every object was released";
    CoUninitialize();
    qvsim::ResetWorld();
  }

  // The video input enumerator, or NULL with the result in *hr.
  static IEnumMoniker *VideoDevices(HRESULT *hr,
                                    const CLSID &category = CLSID_VideoInputDeviceCategory) {
    ICreateDevEnum *devEnum = NULL;
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER,
                               IID_ICreateDevEnum, (void **)&devEnum),
              S_OK);
    // A non-null start value proves that the call itself writes NULL when there is no enumerator
    // to give.
    IEnumMoniker *monikers = (IEnumMoniker *)1;
    *hr = devEnum->CreateClassEnumerator(category, &monikers, 0);
    devEnum->Release();
    return monikers;
  }

  // Moniker `index` in enumeration order; the caller releases it.
  static IMoniker *Moniker(ULONG index) {
    HRESULT hr;
    IEnumMoniker *monikers = VideoDevices(&hr);
    IMoniker *moniker = NULL;
    // Skip(0) has to succeed as well, since index 0 goes through here too.
    EXPECT_EQ(monikers->Skip(index), S_OK);
    EXPECT_EQ(monikers->Next(1, &moniker, NULL), S_OK);
    monikers->Release();
    return moniker;
  }

  // Reads FriendlyName into *name; returns the Read result.
  static HRESULT FriendlyName(IMoniker *moniker, std::wstring *name) {
    IPropertyBag *bag = NULL;
    HRESULT hr = moniker->BindToStorage(NULL, NULL, IID_IPropertyBag, (void **)&bag);
    if (FAILED(hr)) return hr;
    VARIANT v;
    // The type is set before the call because Read takes it as a request: a type it cannot supply
    // is refused.
    v.vt = VT_BSTR;
    hr = bag->Read(L"FriendlyName", &v, NULL);
    // On any other result *name is left as it was, so a caller that compares it afterwards needs
    // to start with an empty string.
    if (hr == S_OK) {
      EXPECT_EQ(v.vt, VT_BSTR);
      name->assign(v.bstrVal, SysStringLen(v.bstrVal));
      VariantClear(&v);
    }
    bag->Release();
    return hr;
  }

  static IBaseFilter *Filter(ULONG index) {
    IMoniker *moniker = Moniker(index);
    IBaseFilter *filter = NULL;
    EXPECT_EQ(moniker->BindToObject(NULL, NULL, IID_IBaseFilter, (void **)&filter), S_OK);
    // The filter has to live on its own reference once its moniker is gone.
    moniker->Release();
    return filter;
  }

  SimTempDir dir_;
  long live_ = 0;
};

TEST_F(Enumeration, ListsDevicesInWorldOrder) {
  struct Expected {
    HRESULT read;
    std::wstring name;
  };
  // The last name is spelled in UTF-16 units: U+1F600 is the pair D83D DE00, two elements even
  // where wchar_t is wider than 16 bits and a literal would hold one.
  const Expected kExpected[] = {
      {S_OK, L"USB 6250 Video"},
      {kNoSuchValue, L""},
      {S_OK, L"USB 6200 Video"},
      {S_OK, L"USB 6150 Camera"},
      {S_OK, std::wstring{'K', 'a', 'm', 'e', 'r', 'a', ' ', 0xFC, ' ', 0xD83D, 0xDE00}},
  };
  HRESULT hr;
  IEnumMoniker *monikers = VideoDevices(&hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(monikers->Reset(), S_OK);
  IMoniker *moniker = NULL;
  size_t count = 0;
  while (monikers->Next(1, &moniker, NULL) == S_OK) {
    // Stops the test before a surplus device could index past the table.
    ASSERT_LT(count, std::size(kExpected));
    std::wstring name;
    EXPECT_EQ(FriendlyName(moniker, &name), kExpected[count].read) << count;
    EXPECT_EQ(name, kExpected[count].name) << count;
    moniker->Release();
    ++count;
  }
  EXPECT_EQ(count, std::size(kExpected));
  monikers->Release();
}

TEST_F(Enumeration, NextSkipResetAndClone) {
  HRESULT hr;
  IEnumMoniker *monikers = VideoDevices(&hr);
  IMoniker *batch[4] = {};
  ULONG fetched = 99;
  // The fetched count may be NULL just when one item is asked for. The refused call must not move
  // the position either: the calls below still get 3 and then 2 of the five devices.
  EXPECT_EQ(monikers->Next(2, batch, NULL), E_INVALIDARG);
  EXPECT_EQ(monikers->Next(3, batch, &fetched), S_OK);
  EXPECT_EQ(fetched, 3u);
  for (ULONG i = 0; i < fetched; ++i) batch[i]->Release();

  IEnumMoniker *clone = NULL;
  ASSERT_EQ(monikers->Clone(&clone), S_OK);
  // S_FALSE here still delivers the two monikers that were left, and they need releasing like any
  // others.
  EXPECT_EQ(monikers->Next(4, batch, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  for (ULONG i = 0; i < fetched; ++i) batch[i]->Release();
  EXPECT_EQ(monikers->Next(1, batch, NULL), S_FALSE);

  // The clone goes on from where the original was when cloned: device 3.
  std::wstring name;
  ASSERT_EQ(clone->Next(1, batch, NULL), S_OK);
  EXPECT_EQ(FriendlyName(batch[0], &name), S_OK);
  EXPECT_EQ(name, L"USB 6150 Camera");
  batch[0]->Release();
  clone->Release();

  EXPECT_EQ(monikers->Reset(), S_OK);
  // Skipping exactly to the end counts as success; one step beyond it gives S_FALSE, as does a
  // skip of 7 over five devices.
  EXPECT_EQ(monikers->Skip(5), S_OK);
  EXPECT_EQ(monikers->Skip(1), S_FALSE);
  EXPECT_EQ(monikers->Reset(), S_OK);
  EXPECT_EQ(monikers->Skip(7), S_FALSE);
  monikers->Release();
}

TEST_F(Enumeration, EmptyOrOtherCategoryGivesSFalseAndNoEnumerator) {
  HRESULT hr;
  // S_FALSE passes SUCCEEDED(), so a caller has to check the pointer or compare with S_OK before
  // it uses the enumerator.
  EXPECT_EQ(VideoDevices(&hr, CLSID_AudioInputDeviceCategory), nullptr);
  EXPECT_EQ(hr, S_FALSE);

  std::string error;
  ASSERT_TRUE(qvsim::LoadWorldText("", "empty.toml", dir_.path(), &error)) << error;
  EXPECT_EQ(VideoDevices(&hr), nullptr);
  EXPECT_EQ(hr, S_FALSE);

  ICreateDevEnum *devEnum = NULL;
  ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                             (void **)&devEnum),
            S_OK);
  EXPECT_EQ(devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, NULL, 0), E_POINTER);
  devEnum->Release();
}

// A world file that cannot be loaded fails the enumeration; the program
// that asked lives on to say so.
TEST_F(Enumeration, ABadWorldFailsTheEnumerationNotTheProgram) {
  // Drops the world the fixture loaded, so that the next use reads the file named by QV_SIM.
  qvsim::ResetWorld();
  const std::string bad = dir_.path() + "/bad.toml";
  FILE *f = fopen(bad.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("[[device]]\n[device.eeprom]\nsize = 100\n", f);
  fclose(f);
  setenv("QV_SIM", bad.c_str(), 1);
  // Capturing starts before the first enumeration, because the file is loaded, and its error
  // printed, on first use and not when QV_SIM is set.
  testing::internal::CaptureStderr();
  HRESULT hr = S_OK;
  EXPECT_EQ(VideoDevices(&hr), nullptr);
  EXPECT_EQ(hr, E_FAIL);
  HKEY key = NULL;
  // The registry call and the Sleep below must also return normally while no world can be loaded.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  Sleep(0);
  unsetenv("QV_SIM");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("must be 128 or 256"), std::string::npos);
}

TEST_F(Enumeration, BindsAsTheWorldSays) {
  struct Case {
    ULONG index;
    HRESULT bind;
    HRESULT custom;  // QueryInterface for ICustomProperty
  };
  // The third result for device 2 is never compared, as the loop moves on after a failed bind.
  static const Case kCases[] = {
      {0, S_OK, S_OK},          {1, S_OK, S_OK}, {2, E_FAIL, E_FAIL},
      {3, S_OK, E_NOINTERFACE}, {4, S_OK, S_OK},
  };
  for (const Case &c : kCases) {
    IMoniker *moniker = Moniker(c.index);
    IBaseFilter *filter = (IBaseFilter *)1;
    EXPECT_EQ(moniker->BindToObject(NULL, NULL, IID_IBaseFilter, (void **)&filter), c.bind);
    moniker->Release();
    if (FAILED(c.bind)) {
      EXPECT_EQ(filter, nullptr) << c.index;
      continue;
    }
    ICustomProperty *custom = (ICustomProperty *)1;
    EXPECT_EQ(filter->QueryInterface(IID_ICustomProperty, (void **)&custom), c.custom) << c.index;
    ISpecifyPropertyPages *pages = NULL;
    ASSERT_EQ(filter->QueryInterface(IID_ISpecifyPropertyPages, (void **)&pages), S_OK);
    // Asked through a second interface, the filter must give the same answer as when asked
    // directly, whether that is the same pointer or the same refusal.
    ICustomProperty *viaPages = (ICustomProperty *)1;
    EXPECT_EQ(pages->QueryInterface(IID_ICustomProperty, (void **)&viaPages), c.custom);
    if (c.custom == S_OK) {
      EXPECT_EQ(custom, viaPages);
      // Both are released though they are the same pointer, since each successful QueryInterface
      // added a reference.
      custom->Release();
      viaPages->Release();
    } else {
      EXPECT_EQ(custom, nullptr);
      EXPECT_EQ(viaPages, nullptr);
    }
    pages->Release();
    filter->Release();
  }
}

TEST_F(Enumeration, MonikersRefuseOtherInterfaces) {
  IMoniker *moniker = Moniker(0);
  void *p = (void *)1;
  // Filters come from BindToObject and property bags from BindToStorage. Asking either for the
  // other's interface fails and must clear the output pointer.
  EXPECT_EQ(moniker->BindToObject(NULL, NULL, IID_IPropertyBag, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  p = (void *)1;
  EXPECT_EQ(moniker->BindToStorage(NULL, NULL, IID_IBaseFilter, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(moniker->BindToObject(NULL, NULL, IID_IBaseFilter, NULL), E_POINTER);
  moniker->Release();
}

TEST_F(Enumeration, PropertyBagReadsTheFriendlyNameAndTheDevicePath) {
  IMoniker *moniker = Moniker(0);
  IPropertyBag *bag = NULL;
  ASSERT_EQ(moniker->BindToStorage(NULL, NULL, IID_IPropertyBag, (void **)&bag), S_OK);
  moniker->Release();
  struct Case {
    const OLECHAR *name;
    VARTYPE vt;
    HRESULT result;
    const wchar_t *text;
  };
  // Names ignore case but have to match in full, so one letter short or one too many finds
  // nothing. VT_EMPTY takes whatever type the value has, here a string, while VT_I4 is a mismatch.
  static const Case kCases[] = {
      {L"FriendlyName", VT_EMPTY, S_OK, L"USB 6250 Video"},
      {L"friendlyNAME", VT_BSTR, S_OK, L"USB 6250 Video"},
      {L"FriendlyName", VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {L"FriendlyNam", VT_BSTR, kNoSuchValue, nullptr},
      {L"DevicePath", VT_BSTR, S_OK,
       L"\\\\?\\usb#vid_0000&pid_6250#qvsim&0&1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global"},
      {L"devicepath", VT_EMPTY, S_OK,
       L"\\\\?\\usb#vid_0000&pid_6250#qvsim&0&1#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global"},
      {L"DevicePathX", VT_BSTR, kNoSuchValue, nullptr},
  };
  for (const Case &c : kCases) {
    VARIANT v;
    v.vt = c.vt;
    v.lVal = 0;
    EXPECT_EQ(bag->Read(c.name, &v, NULL), c.result);
    if (c.result == S_OK) {
      EXPECT_EQ(v.vt, VT_BSTR);
      EXPECT_EQ(std::wstring(v.bstrVal), c.text);
      // The string belongs to the caller after a successful Read; the refused reads leave nothing
      // to free.
      VariantClear(&v);
    }
  }
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(bag->Read(NULL, &v, NULL), E_POINTER);
  EXPECT_EQ(bag->Read(L"FriendlyName", NULL, NULL), E_POINTER);
  EXPECT_EQ(bag->Write(L"FriendlyName", &v), E_NOTIMPL);
  bag->Release();
}

TEST_F(Enumeration, LongNamesAreServedWhole) {
  // 300 characters exceed the customary 256-character buffer and MAX_PATH's 260, so a name cut to
  // either would show.
  std::string world = "[[device]]\nname = \"" + std::string(300, 'L') + "\"\n";
  std::string error;
  ASSERT_TRUE(qvsim::LoadWorldText(world, "long.toml", dir_.path(), &error)) << error;
  IMoniker *moniker = Moniker(0);
  std::wstring name;
  EXPECT_EQ(FriendlyName(moniker, &name), S_OK);
  EXPECT_EQ(name, std::wstring(300, L'L'));
  moniker->Release();
}

// One object: IUnknown is the same pointer whichever interface is asked.
TEST_F(Enumeration, FilterHasOneIdentity) {
  IBaseFilter *filter = Filter(0);
  const IID *kIids[] = {&IID_IBaseFilter, &IID_ISpecifyPropertyPages, &IID_ICustomProperty};
  IUnknown *identity = NULL;
  ASSERT_EQ(filter->QueryInterface(IID_IUnknown, (void **)&identity), S_OK);
  for (const IID *iid : kIids) {
    IUnknown *face = NULL;
    ASSERT_EQ(filter->QueryInterface(*iid, (void **)&face), S_OK);
    IUnknown *back = NULL;
    ASSERT_EQ(face->QueryInterface(IID_IUnknown, (void **)&back), S_OK);
    EXPECT_EQ(back, identity);
    IUnknown *again = NULL;
    // Asking an interface for itself has to return the same pointer, just as IUnknown must be
    // identical from wherever it is asked. COM callers compare objects by that pointer.
    ASSERT_EQ(face->QueryInterface(*iid, (void **)&again), S_OK);
    EXPECT_EQ(again, face);
    again->Release();
    back->Release();
    face->Release();
  }
  void *p = (void *)1;
  EXPECT_EQ(filter->QueryInterface(IID_IPropertyBag, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  identity->Release();
  filter->Release();
}

TEST_F(Enumeration, FiltersOfOneDeviceShareItsBoard) {
  IBaseFilter *first = Filter(0), *second = Filter(0);
  ICustomProperty *a = NULL, *b = NULL;
  ASSERT_EQ(first->QueryInterface(IID_ICustomProperty, (void **)&a), S_OK);
  ASSERT_EQ(second->QueryInterface(IID_ICustomProperty, (void **)&b), S_OK);
  // The ICustomProperty references keep both filters alive from here on.
  first->Release();
  second->Release();

  uint32_t descriptor = 0x0801;  // one byte at register 8
  uint8_t written = 0x5A, read = 0;
  EXPECT_EQ(a->SetProperty(qvsim::PROP_REG_INDEX, &descriptor), S_OK);
  EXPECT_EQ(a->SetProperty(qvsim::PROP_REG_DATA, &written), S_OK);
  // The second filter selects the register itself, then reads back the 0x5A written through the
  // first: the register lives in the board, not in the filter.
  EXPECT_EQ(b->SetProperty(qvsim::PROP_REG_INDEX, &descriptor), S_OK);
  EXPECT_EQ(b->GetProperty(qvsim::PROP_REG_DATA, &read), S_OK);
  EXPECT_EQ(read, 0x5A);
  uint32_t chip = 0;
  EXPECT_EQ(b->GetProperty(qvsim::PROP_CHIP_ID, &chip), S_OK);
  EXPECT_EQ(chip, 18u);
  EXPECT_EQ(a->Reserved(), E_NOTIMPL);
  // Two calls through the first filter and three through the second add up on one board.
  // Reserved() is not counted.
  EXPECT_EQ(qvsim::DeviceBoard(0)->calls(), 5u);
  a->Release();
  b->Release();
}

TEST_F(Enumeration, FilterNamesItsPropertyPage) {
  // Device 3 has no ICustomProperty, yet it still names a page.
  IBaseFilter *filter = Filter(3);
  ISpecifyPropertyPages *pages = NULL;
  ASSERT_EQ(filter->QueryInterface(IID_ISpecifyPropertyPages, (void **)&pages), S_OK);
  CAUUID uuids = {0, NULL};
  ASSERT_EQ(pages->GetPages(&uuids), S_OK);
  ASSERT_EQ(uuids.cElems, 1u);
  EXPECT_EQ(uuids.pElems[0], qvsim::CLSID_QvSimBoardPage);
  // GetPages allocates the array and the caller frees it with the COM allocator.
  CoTaskMemFree(uuids.pElems);
  EXPECT_EQ(pages->GetPages(NULL), E_POINTER);
  pages->Release();
  filter->Release();
}

// The library's whole search-bind-close cycle, as the programs run it.
TEST_F(Enumeration, SearchBindAndCloseLeaveNothingAlive) {
  IBaseFilter *found = NULL;
  HRESULT hr;
  IEnumMoniker *monikers = VideoDevices(&hr);
  IMoniker *moniker = NULL;
  monikers->Reset();
  // found is tested first, so once a filter is bound no further moniker is fetched that would then
  // need releasing.
  while (!found && monikers->Next(1, &moniker, NULL) == S_OK) {
    std::wstring name;
    // Compares the first 14 characters, which leaves off the final "a" of Camera, so a prefix is
    // enough. A device without a name fails the read and is passed over.
    if (FriendlyName(moniker, &name) == S_OK && name.compare(0, 14, L"USB 6150 Camer") == 0)
      moniker->BindToObject(NULL, NULL, IID_IBaseFilter, (void **)&found);
    moniker->Release();
  }
  monikers->Release();
  ASSERT_NE(found, nullptr);
  // The enumerator, the monikers and the bags are gone by now, and the filter does not keep any of
  // them alive.
  EXPECT_EQ(QvLiveComObjects(), live_ + 1) << "only the filter is left";
  ICustomProperty *custom = NULL;
  EXPECT_EQ(found->QueryInterface(IID_ICustomProperty, (void **)&custom), E_NOINTERFACE);
  found->Release();
  // TearDown checks the count is back where it started.
}

}  // namespace

namespace {

// Every world device has a path (its default one here): "@device:pnp:" and
// that path is its moniker's display name, which parses back to a moniker of
// the same device without another enumeration.
TEST_F(Enumeration, DisplayNameParsesBackToTheSameDevice) {
  IBindCtx *context = NULL;
  ASSERT_EQ(CreateBindCtx(0, &context), S_OK);
  for (ULONG index : {0u, 4u}) {
    IMoniker *moniker = Moniker(index);
    LPOLESTR display = NULL;
    ASSERT_EQ(moniker->GetDisplayName(context, NULL, &display), S_OK);
    moniker->Release();
    std::wstring expected = L"@device:pnp:";
    // Widening char by char works because the path is ASCII.
    for (char c : qvsim::DefaultDevicePath(index)) expected += (wchar_t)c;
    EXPECT_EQ(std::wstring(display), expected);
    IMoniker *parsed = NULL;
    ULONG eaten = 0;
    ASSERT_EQ(MkParseDisplayName(context, display, &eaten, &parsed), S_OK);
    // The whole name has to be consumed; a smaller count would mean a tail was left unparsed.
    EXPECT_EQ(eaten, (ULONG)expected.size());
    IBaseFilter *filter = NULL;
    ASSERT_EQ(parsed->BindToObject(NULL, NULL, IID_IBaseFilter, (void **)&filter), S_OK);
    qvsim::IQvSimBoard *board = NULL;
    ASSERT_EQ(filter->QueryInterface(qvsim::IID_IQvSimBoard, (void **)&board), S_OK);
    // Parsing yields a new moniker and a new filter, so the board behind them is what proves it is
    // the same device.
    EXPECT_EQ(board->SimBoard(), qvsim::DeviceBoard(index).get()) << index;
    board->Release();
    filter->Release();
    parsed->Release();
    CoTaskMemFree(display);
  }
  context->Release();
}

TEST_F(Enumeration, DisplayNamesThatDoNotParse) {
  IBindCtx *context = NULL;
  ASSERT_EQ(CreateBindCtx(0, &context), S_OK);
  // Well formed up to the prefix, but no device in the world has this path. That separates
  // MK_E_NOOBJECT from the syntax errors in the table.
  const std::wstring absent = L"@device:pnp:\\\\?\\usb#vid_0000&pid_6250#qvsim&0&9#{x}\\global";
  static const struct {
    const wchar_t *name;
    HRESULT result;
  } kCases[] = {
      {absent.c_str(), MK_E_NOOBJECT},  // no such device attached
      {L"@device:pnp:", MK_E_SYNTAX},
      {L"@device:sw:{860BB310-5D01-11D0-BD3B-00A0C911CE86}", MK_E_SYNTAX},
      {L"USB 6250 Video", MK_E_SYNTAX},
  };
  for (const auto &c : kCases) {
    // Both outputs start with values that cannot be right, so the checks below show that a failed
    // parse resets them.
    IMoniker *moniker = (IMoniker *)1;
    ULONG eaten = 7;
    EXPECT_EQ(MkParseDisplayName(context, c.name, &eaten, &moniker), c.result)
        << std::wstring(c.name).size();
    EXPECT_EQ(moniker, (IMoniker *)NULL);
    EXPECT_EQ(eaten, 0u);
  }
  IMoniker *moniker = NULL;
  ULONG eaten = 0;
  EXPECT_EQ(MkParseDisplayName(NULL, absent.c_str(), &eaten, &moniker), E_INVALIDARG);
  // The argument of CreateBindCtx is reserved and has to be 0; any refusal must also clear the
  // pointer.
  IBindCtx *reserved = (IBindCtx *)1;
  EXPECT_EQ(CreateBindCtx(1, &reserved), E_INVALIDARG);
  EXPECT_EQ(reserved, (IBindCtx *)NULL);
  context->Release();
}

}  // namespace
