// OleCreatePropertyFrame with the simulated driver's page, seen through a
// test backend that records the modal frame and presses its buttons.
#include <windows.h>
#include <dshow.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include "../../sim/sim_temp_dir.h"
#include "backend.h"
#include "com_debug.h"
#include "filter.h"
#include "input.h"
#include "property_frame.h"
#include "sim_world.h"

namespace {

// Shows the property frame of a simulated filter without a screen and checks what a user would
// have seen. The test backend stands in for the modal loop: when the frame runs, it copies the
// dialog's template id, caption and controls into g_seen and then answers with OK or a chosen key,
// and the end of the dialog adds its id and result. The fixture installs that backend, clears
// g_seen and loads a world of two boards; a test that needs another key sets pressKey after that
// and before showing the pages.
struct Seen {
  int runs = 0;
  int templateId = 0;
  std::string caption;
  std::vector<std::pair<int, std::string>> controls;  // id, text
  int endedId = 0;
  INT_PTR endedResult = 0;
  int pressKey = 0;  // 0: click OK
};
Seen g_seen;

void RecordAndAnswer(HWND dialog) {
  ++g_seen.runs;
  QvWindowInfo info;
  ASSERT_TRUE(QvGetWindowInfo(dialog, &info));
  g_seen.templateId = info.templateId;
  g_seen.caption = info.text;
  for (HWND child : QvGetChildren(dialog)) {
    QvWindowInfo c;
    QvGetWindowInfo(child, &c);
    g_seen.controls.push_back({c.id, c.text});
  }
  if (g_seen.pressKey)
    QvUserKey(dialog, g_seen.pressKey);
  else
    QvUserClick(GetDlgItem(dialog, IDOK));
  // Runs what is still posted before returning, because this function takes the place of the modal
  // loop.
  QvDispatchPosted();
}

// Records the frame's modal run and its end; answers every box with OK.
const QvBackend kRecorder = [] {
  // Built in a lambda so that the backend can be const although its members are set one by one.
  QvBackend b;
  b.name = "recorder";
  b.run_modal = RecordAndAnswer;
  b.message_box = [](HWND, const char *, const char *, UINT) { return IDOK; };
  b.dialog_ended = [](int id, INT_PTR result) {
    g_seen.endedId = id;
    g_seen.endedResult = result;
  };
  return b;
}();

class PropertyFrame : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QvInstallBackend(&kRecorder));
    // Drops what an earlier test recorded, and its pressKey with it.
    g_seen = Seen();
    std::string error;
    // Device 0 has a 128-byte EEPROM and default chip values; device 1 sets chip 20 and
    // configuration 0x58 and has no EEPROM, so the two pages differ in each of their first three
    // lines.
    ASSERT_TRUE(
        qvsim::LoadWorldText("[[device]]\nname = \"A\"\n[device.eeprom]\nsize = 128\n"
                             "[[device]]\nname = \"B\"\nchip_id = 20\nchip_config = 0x58\n",
                             "world.toml", dir_.path(), &error))
        << error;
    ASSERT_EQ(CoInitialize(NULL), S_OK);
    live_ = QvLiveComObjects();
  }
  void TearDown() override {
    EXPECT_EQ(QvLiveComObjects(), live_);
    CoUninitialize();
    qvsim::ResetWorld();
  }

  static IBaseFilter *Filter(ULONG index) {
    ICreateDevEnum *devEnum = NULL;
    CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                     (void **)&devEnum);
    IEnumMoniker *monikers = NULL;
    devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
    devEnum->Release();
    IMoniker *moniker = NULL;
    monikers->Skip(index);
    monikers->Next(1, &moniker, NULL);
    monikers->Release();
    IBaseFilter *filter = NULL;
    moniker->BindToObject(NULL, NULL, IID_IBaseFilter, (void **)&filter);
    moniker->Release();
    return filter;
  }

  // Shows the frame for the filter's own pages, as the device library does.
  static HRESULT ShowPages(IBaseFilter *filter, LPCOLESTR caption) {
    ISpecifyPropertyPages *desc = NULL;
    filter->QueryInterface(IID_ISpecifyPropertyPages, (void **)&desc);
    CAUUID pages = {0, NULL};
    desc->GetPages(&pages);
    // The frame takes an array of IUnknown pointers, so the filter is converted into a variable of
    // that type, whose address serves as an array of one.
    IUnknown *object = filter;
    HRESULT hr = OleCreatePropertyFrame(NULL, 0, 0, caption, 1, &object, pages.cElems, pages.pElems,
                                        0, 0, NULL);
    // The page list belongs to the caller and can go once the modal frame has returned.
    CoTaskMemFree(pages.pElems);
    desc->Release();
    return hr;
  }

  SimTempDir dir_;
  long live_ = 0;
};

TEST_F(PropertyFrame, ShowsTheBoardAndEndsWithOk) {
  // Register 8 alone is set; the page is expected to show 0x5a for registers 8 and 9.
  qvsim::DeviceBoard(0)->SetRegister(8, 0x5A);
  IBaseFilter *filter = Filter(0);
  EXPECT_EQ(ShowPages(filter, NULL), S_OK);
  filter->Release();

  EXPECT_EQ(g_seen.runs, 1);
  EXPECT_EQ(g_seen.templateId, kQvPropertyFrameDialogId);
  // Without a caption the title is the bare word; with one, the word is appended, as the next test
  // shows.
  EXPECT_EQ(g_seen.caption, "Properties");
  const std::vector<std::pair<int, std::string>> expected = {
      {100, "Chip number: 18"},       {101, "Configuration word: 0x10"}, {102, "EEPROM: 128 bytes"},
      {103, "GPIO register 8: 0x5a"}, {104, "GPIO register 9: 0x5a"},    {IDOK, "OK"},
  };
  EXPECT_EQ(g_seen.controls, expected);
  EXPECT_EQ(g_seen.endedId, kQvPropertyFrameDialogId);
  EXPECT_EQ(g_seen.endedResult, IDOK);
}

TEST_F(PropertyFrame, BoardWithoutEepromAndEscape) {
  g_seen.pressKey = VK_ESCAPE;
  IBaseFilter *filter = Filter(1);
  // Escape still gives S_OK: the return value tells that the frame was shown, and how it was
  // closed appears in endedResult.
  EXPECT_EQ(ShowPages(filter, L"USB 6200 Video"), S_OK);
  filter->Release();
  EXPECT_EQ(g_seen.caption, "USB 6200 Video Properties");
  // Checked first, since the lines below index the list. A missing EEPROM changes its line's text
  // but does not remove the line.
  ASSERT_EQ(g_seen.controls.size(), 6u);
  EXPECT_EQ(g_seen.controls[0].second, "Chip number: 20");
  EXPECT_EQ(g_seen.controls[1].second, "Configuration word: 0x58");
  EXPECT_EQ(g_seen.controls[2].second, "EEPROM: none");
  EXPECT_EQ(g_seen.endedResult, IDCANCEL);
}

TEST_F(PropertyFrame, RefusesWhatItCannotShow) {
  IBaseFilter *filter = Filter(0);
  IUnknown *object = filter;
  // A class that CoCreateInstance knows but that is no property page.
  CLSID unknownPage = CLSID_SystemDeviceEnum;
  EXPECT_EQ(OleCreatePropertyFrame(NULL, 0, 0, NULL, 1, &object, 1, &unknownPage, 0, 0, NULL),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(OleCreatePropertyFrame(NULL, 0, 0, NULL, 0, &object, 0, NULL, 0, 0, NULL),
            E_INVALIDARG);
  EXPECT_EQ(OleCreatePropertyFrame(NULL, 0, 0, NULL, 1, &object, 1, NULL, 0, 0, NULL), E_POINTER);

  // A page of the driver for an object that is no simulated filter.
  ICreateDevEnum *devEnum = NULL;
  CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                   (void **)&devEnum);
  IUnknown *stranger = devEnum;
  CLSID page = qvsim::CLSID_QvSimBoardPage;
  // Here the page is known and the object does not fit it, hence another error than for the
  // unknown page above.
  EXPECT_EQ(OleCreatePropertyFrame(NULL, 0, 0, NULL, 1, &stranger, 1, &page, 0, 0, NULL),
            E_NOINTERFACE);
  devEnum->Release();
  filter->Release();
  EXPECT_EQ(g_seen.runs, 0) << "no frame was shown";
}

TEST_F(PropertyFrame, TemplateLayoutStaysInsideTheFrame) {
  QvPropertyFrameTemplate frame;
  QvBuildPropertyFrame("Caption", {"one", "two"}, &frame);
  EXPECT_EQ(frame.dialog.id, kQvPropertyFrameDialogId);
  EXPECT_STREQ(frame.dialog.caption, "Caption");
  ASSERT_EQ(frame.dialog.controlCount, 3u);
  for (size_t i = 0; i < frame.dialog.controlCount; ++i) {
    const QvControlTemplate &c = frame.dialog.controls[i];
    EXPECT_GE(c.x, 0);
    EXPECT_LE(c.x + c.cx, frame.dialog.cx) << i;
    EXPECT_LE(c.y + c.cy, frame.dialog.cy) << i;
    // The first control has none above it; each later one must start at or below its predecessor's
    // bottom edge, so they cannot overlap.
    if (i > 0) {
      EXPECT_GE(c.y, frame.dialog.controls[i - 1].y + frame.dialog.controls[i - 1].cy);
    }
  }
  EXPECT_STREQ(frame.dialog.controls[1].text, "two");
  EXPECT_EQ(frame.dialog.controls[2].id, IDOK);
  EXPECT_EQ(frame.dialog.controls[2].style & BS_DEFPUSHBUTTON, (uint32_t)BS_DEFPUSHBUTTON);
}

}  // namespace
