// Window classes and windows: creation and destruction messages, posting and
// WM_QUIT, painting, parents, and the resources of the program's module.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "backend.h"
#include "headless/headless_backend.h"
#include "resource_table.h"

namespace {

// One recorded message. The window is kept by its title, not its handle, so an expected sequence
// can be written down before the handles are known.
struct Seen {
  std::string who;
  UINT msg;
  bool operator==(const Seen &o) const { return who == o.who && msg == o.msg; }
};
std::vector<Seen> g_seen;
// Set at each WM_CREATE the recorder sees, and not cleared between tests.
LPVOID g_createParam = nullptr;

// Reads the title through the window itself, cut to 31 characters by the buffer.
std::string WhoIs(HWND h) {
  char name[32];
  GetWindowTextA(h, name, sizeof name);
  return name;
}

// Records the lifetime messages of every window of the class.
LRESULT CALLBACK RecordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // The title is taken from the creation record because the window's own text is stored only by
    // the default handling of this message, further down. A null title becomes an empty string,
    // since std::string can't be built from null.
    case WM_NCCREATE: {
      auto *cs = reinterpret_cast<CREATESTRUCTA *>(lp);
      g_seen.push_back({cs->lpszName ? cs->lpszName : "", msg});
      break;
    }
    case WM_CREATE: {
      auto *cs = reinterpret_cast<CREATESTRUCTA *>(lp);
      g_createParam = cs->lpCreateParams;
      g_seen.push_back({WhoIs(h), msg});
      // Returning -1 here makes CreateWindowExA fail, which gives the tests a window that refuses
      // its own creation.
      if (WhoIs(h) == "refuse") return -1;
      break;
    }
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_PAINT:
    case WM_CLOSE:
    case WM_USER:
      g_seen.push_back({WhoIs(h), msg});
      break;
  }
  // Recorded messages still get their default handling, and the tests need it: WM_CLOSE destroys
  // the window and WM_PAINT validates it.
  return DefWindowProcA(h, msg, wp, lp);
}

class Windows : public ::testing::Test {
 protected:
  // Runs once for the suite. The class stays registered for all its tests, and the duplicate check
  // below depends on that.
  static void SetUpTestSuite() {
    QvHeadlessConfigure(QvHeadlessIo{});
    ASSERT_TRUE(QvInstallBackend(QvHeadlessBackend()));
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // System colours are passed as a brush with one added, so that colour index 0 isn't taken for
    // a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "UiTestRecorder";
    ASSERT_NE(RegisterClassExA(&wc), 0);
  }
  void SetUp() override { g_seen.clear(); }
  // Creates a window of the recording class, spelled in lower case to exercise the
  // case-insensitive lookup. The menu argument carries the control id of a child window; the
  // default 0 means no menu for the others.
  static HWND Make(const char *name, DWORD style, HWND parent = nullptr, int id = 0) {
    return CreateWindowExA(0, "uitestrecorder", name, style, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                           GetModuleHandleA(nullptr), nullptr);
  }
};

// Each step repairs the previous defect before adding its own, so every refusal has a single
// cause: first the size, then the name, then the missing procedure.
TEST_F(Windows, RegisterClassRefusesBadRecordsAndDuplicates) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc - 1;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "UiTestOther";
  EXPECT_EQ(RegisterClassExA(&wc), 0) << "wrong record size";
  wc.cbSize = sizeof wc;
  wc.lpszClassName = "UITESTRECORDER";
  EXPECT_EQ(RegisterClassExA(&wc), 0) << "names compare case-insensitively";
  wc.lpszClassName = "UiTestOther";
  wc.lpfnWndProc = nullptr;
  EXPECT_EQ(RegisterClassExA(&wc), 0) << "no window procedure";
}

TEST_F(Windows, CreationSendsNcCreateThenCreateWithTheParameter) {
  int marker = 0;
  HWND h = CreateWindowExA(0, "UiTestRecorder", "main", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                           CW_USEDEFAULT, 0, nullptr, nullptr, GetModuleHandleA(nullptr), &marker);
  ASSERT_NE(h, nullptr);
  // The title has to be complete at both messages, though the recorder gets it from the record in
  // one and from the window in the other.
  EXPECT_EQ(g_seen, (std::vector<Seen>{{"main", WM_NCCREATE}, {"main", WM_CREATE}}));
  EXPECT_EQ(g_createParam, &marker);
  EXPECT_FALSE(IsWindowVisible(h));
  RECT r;
  ASSERT_TRUE(GetClientRect(h, &r));
  EXPECT_GT(r.right, 0);
  EXPECT_GT(r.bottom, 0);
  DestroyWindow(h);
}

TEST_F(Windows, CreationFailsForUnknownClassOrRefusal) {
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_EQ(Make("refuse", WS_POPUP), nullptr);
  // The unknown class added no records. The refused window did get its creation messages, so it
  // must also get the destroy pair.
  EXPECT_EQ(g_seen, (std::vector<Seen>{{"refuse", WM_NCCREATE},
                                       {"refuse", WM_CREATE},
                                       {"refuse", WM_DESTROY},
                                       {"refuse", WM_NCDESTROY}}));
  EXPECT_EQ(Make("orphan", WS_CHILD, nullptr, 5), nullptr) << "a child needs a parent";
}

// WM_DESTROY goes down from parent to children and WM_NCDESTROY comes back up, so a parent can
// still reach its children in WM_DESTROY. The owned popup is finished completely before its owner
// starts.
TEST_F(Windows, DestroyReachesOwnedWindowsFirstThenParentsBeforeChildren) {
  HWND top = Make("top", WS_OVERLAPPEDWINDOW);
  HWND a = Make("a", WS_CHILD | WS_VISIBLE, top, 1);
  HWND b = Make("b", WS_CHILD | WS_VISIBLE, top, 2);
  HWND owned = Make("owned", WS_POPUP, top);
  ASSERT_TRUE(top && a && b && owned);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_EQ(GetParent(owned), top) << "a popup's parent is its owner";
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetDlgCtrlID(b), 2);
  EXPECT_TRUE(IsChild(top, b));
  // Drops the eight creation records, two for each of the four windows.
  g_seen.clear();
  EXPECT_TRUE(DestroyWindow(top));
  EXPECT_EQ(g_seen, (std::vector<Seen>{{"owned", WM_DESTROY},
                                       {"owned", WM_NCDESTROY},
                                       {"top", WM_DESTROY},
                                       {"a", WM_DESTROY},
                                       {"b", WM_DESTROY},
                                       {"a", WM_NCDESTROY},
                                       {"b", WM_NCDESTROY},
                                       {"top", WM_NCDESTROY}}));
  for (HWND h : {top, a, b, owned}) EXPECT_FALSE(IsWindow(h));
  // A dead handle is refused without a crash: destroying it gives FALSE and sending to it gives 0.
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_EQ(SendMessageA(top, WM_USER, 0, 0), 0);
  HWND next = Make("next", WS_POPUP);
  EXPECT_NE(next, top) << "handles are not reused";
  DestroyWindow(next);
}

// WM_QUIT is held back until no posted message is left. The order posted is WM_USER, quit,
// WM_CLOSE, while the order received is WM_USER, WM_CLOSE, WM_QUIT.
TEST_F(Windows, DefaultCloseDestroysAndQuitComesAfterPostedMessages) {
  HWND h = Make("closing", WS_OVERLAPPEDWINDOW);
  PostMessageA(h, WM_USER, 1, 2);
  PostQuitMessage(3);
  PostMessageA(h, WM_CLOSE, 0, 0);
  MSG msg;
  std::vector<UINT> got;
  // GetMessageA returns 0 for WM_QUIT, so the quit message is never pushed to `got` but stays in
  // `msg` for the checks after the loop.
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    got.push_back(msg.message);
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER, WM_CLOSE}));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "WM_QUIT is taken once";
}

TEST_F(Windows, UpdateWindowPaintsOnlyVisibleWindowsOnce) {
  HWND h = Make("painted", WS_OVERLAPPEDWINDOW);
  ShowWindow(h, SW_HIDE);
  UpdateWindow(h);
  // The two records are WM_NCCREATE and WM_CREATE.
  EXPECT_EQ(g_seen.size(), 2u) << "no WM_PAINT while hidden";
  // ShowWindow returns the earlier visibility, not success, hence FALSE for a window that was
  // hidden.
  EXPECT_FALSE(ShowWindow(h, SW_SHOWNORMAL));
  EXPECT_TRUE(IsWindowVisible(h));
  UpdateWindow(h);
  // The default handling of the first WM_PAINT validated the window, so this second call has
  // nothing left to paint.
  UpdateWindow(h);
  size_t paints = 0;
  for (const Seen &s : g_seen) paints += s.msg == WM_PAINT;
  EXPECT_EQ(paints, 1u);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  // DrawTextA returns the height of the text, here one line of 13, and not its length, which is
  // 12. The -1 tells it to stop at the terminator.
  EXPECT_EQ(DrawTextA(dc, "Hello World!", -1, &rc, DT_CENTER), 13);
  EndPaint(h, &ps);
  DestroyWindow(h);
}

// EnableWindow returns whether the window was disabled before the call. Disabling twice therefore
// gives FALSE and then TRUE, and enabling afterwards gives TRUE.
TEST_F(Windows, EnableWindowReportsThePreviousState) {
  HWND h = Make("enable", WS_POPUP);
  EXPECT_TRUE(IsWindowEnabled(h));
  EXPECT_FALSE(EnableWindow(h, FALSE));
  EXPECT_TRUE(EnableWindow(h, FALSE));
  EXPECT_FALSE(IsWindowEnabled(h));
  EXPECT_TRUE(EnableWindow(h, TRUE));
  EXPECT_EQ(GetWindowLongPtrA(h, GWL_STYLE) & WS_DISABLED, 0);
  SetWindowLongPtrA(h, GWLP_USERDATA, 42);
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 42);
  DestroyWindow(h);
}

// The program's module: strings, icons and a dialog, registered as the
// resource compiler's output would be.
const unsigned char kIco[] = {0, 0, 1, 0, 0, 0};
const QvStringTemplate kStrings[] = {
    {103, "qvBurn"}, {106, "Hello World!"}, {110, "na\xC3\xAFve"}, {111, ""}};
const QvIconTemplate kIcons[] = {{107, kIco, sizeof kIco}};
// The counts 4 and 1 are written by hand and must follow kStrings and kIcons when entries are
// added.
const QvResourceTable kTable = {"window_test.rc", nullptr, 0,       kStrings, 4, nullptr, 0,
                                kIcons,           1,       nullptr, 0};
// The constructor registers the table during static initialisation, before main starts any test.
struct Register {
  Register() { QvRegisterResources(&kTable); }
} g_register;

// `n` is the buffer size passed to LoadStringA, terminator included.
struct StringCase {
  UINT id;
  int n;
  const char *text;
};
// With n = 7 the six letters and the terminator fit; with 6 one letter is lost. For id 110, n = 4
// leaves room for three bytes, the third being half of a two-byte character, so only "na" is
// copied. An empty string and an absent id give the same result.
const StringCase kStringCases[] = {
    {103, 100, "qvBurn"},   {103, 7, "qvBurn"}, {103, 6, "qvBur"},
    {103, 3, "qv"},         {103, 1, ""},       {110, 4, "na"},  // \xC3\xAF is not split
    {110, 5, "na\xC3\xAF"}, {111, 10, ""},      {999, 10, ""},
};

TEST(Resources, LoadStringCopiesWithinTheBuffer) {
  for (const StringCase &c : kStringCases) {
    char buf[100];
    // The filler makes a missing terminator show up as trailing '#' characters.
    memset(buf, '#', sizeof buf);
    int n = LoadStringA(GetModuleHandleA(nullptr), c.id, buf, c.n);
    EXPECT_STREQ(buf, c.text) << c.id << " into " << c.n;
    EXPECT_EQ(n, static_cast<int>(strlen(c.text))) << c.id << " into " << c.n;
  }
}

TEST(Resources, IconsCursorsAndModule) {
  HINSTANCE module = GetModuleHandleA(nullptr);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), module);
  HICON icon = LoadIconA(module, MAKEINTRESOURCEA(107));
  ASSERT_NE(icon, nullptr);
  const unsigned char *data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(QvGetIconData(icon, &data, &size));
  EXPECT_EQ(size, sizeof kIco);
  // "#107" is the text form of the integer id and must lead to the same handle.
  EXPECT_EQ(LoadIconA(module, "#107"), icon);
  EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(108)), nullptr) << "absent icon";
  HICON app = LoadIconA(nullptr, IDI_APPLICATION);
  EXPECT_NE(app, nullptr);
  EXPECT_FALSE(QvGetIconData(app, &data, &size)) << "system icons carry no file";
  EXPECT_NE(LoadIconA(nullptr, IDI_WARNING), nullptr);
  // Without a module only the system's icons are searched, so the program's own id 107 isn't
  // found.
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(107)), nullptr);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(1)), nullptr);
}

// The null dialog procedure doesn't matter, because the template lookup fails before a dialog
// exists.
TEST(Resources, MissingDialogFails) {
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(4242), nullptr, nullptr, 0),
            -1);
}

}  // namespace
