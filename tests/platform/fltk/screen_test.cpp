// The FLTK backend's own behaviour on a real display: where windows go, the
// hidden main window, control geometry and looks, and message boxes.
#include <gtest/gtest.h>

#include <windows.h>

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "backend.h"
#include "fltk_backend.h"
#include "conformance/fake_events.h"
#include "layout.h"
#include "native.h"
#include "resource_table.h"
#include "support/test_dialogs.h"
#include "widgets.h"

namespace fltktest {
namespace {

using qvfltk::FindNative;

// A failed install is a fatal failure in SetUp, so the test body does not run without the backend.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QvInstallBackend(QvFltkBackend())); }
};

// Runs `body` from inside the dialog's modal loop, then ends the dialog.
std::function<void(HWND)> g_body;
// The dialog that got WM_INITDIALOG last. A nested dialog overwrites it and nothing restores it.
HWND g_dialog = nullptr;

// Publishes the dialog's handle for RunBody; OK and Cancel end the dialog with their own id as the
// result.
INT_PTR CALLBACK QuietProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    g_dialog = dialog;
    return TRUE;
  }
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

// Works on copies because a body may call RunInside again, which assigns both globals while the
// outer body is still running. The last check leaves a dialog alone that the body has already
// ended or destroyed.
void RunBody(void *) {
  HWND dialog = g_dialog;
  std::function<void(HWND)> body = g_body;
  body(dialog);
  if (IsWindow(dialog) && !QvModalEnded(dialog)) EndDialog(dialog, 0);
}

// Blocks until the dialog ends, so a body may capture the caller's locals by reference. The
// timeout is queued first because it can fire only once an event loop runs, here the dialog's
// modal loop. Removing it afterwards keeps an unfired one from running in a later loop.
void RunInside(const QvDialogTemplate *t, HWND owner, std::function<void(HWND)> body) {
  g_body = std::move(body);
  Fl::add_timeout(0.0, RunBody);
  QvDialogBoxTemplate(t, owner, QuietProc, 0);
  Fl::remove_timeout(RunBody);
}

// Null when the handle has no native object, so callers that expect a window may assert on it.
Fl_Window *WindowOf(HWND hwnd) {
  qvfltk::Native *n = FindNative(hwnd);
  return n ? n->window : nullptr;
}

// Null when the control has no native object; most callers dereference the result directly, so
// their ids must exist in the template.
Fl_Widget *WidgetOf(HWND dialog, int id) {
  qvfltk::Native *n = FindNative(GetDlgItem(dialog, id));
  return n ? n->widget : nullptr;
}

// The pixel numbers in the position test hold only for base units of 6 by 13.
bool HasLiberationMetrics(HWND dialog) {
  qvfltk::Native *n = FindNative(dialog);
  return n && n->font.base.x == 6 && n->font.base.y == 13;
}

TEST_F(Screen, ControlsSitAtTheirTemplatePositionsInPixels) {
  RunInside(&uitest::kControlsDialog, nullptr, [](HWND d) {
    // The skip returns from this lambda only; RunBody then still ends the dialog.
    if (!HasLiberationMetrics(d)) GTEST_SKIP() << "Liberation Sans missing: other base units";
    Fl_Window *w = WindowOf(d);
    // 240 * 6 / 4 = 360, and 140 * 13 / 8 = 227.5, which rounds to 228.
    EXPECT_EQ(w->w(), 360);  // 240 x 140 units
    EXPECT_EQ(w->h(), 228);
    struct Case {
      int id, x, y, w, h;
    };
    // Edges are converted first and sizes taken as their difference. The check box runs from 7 to
    // 17 units: 11.375 becomes 11 and 27.625 becomes 28, so it is 17 pixels high, where converting
    // the height 10 by itself would give 16.
    static const Case kCases[] = {
        {1001, 60, 11, 90, 23},    // edit (40, 7) 60 x 14
        {1010, 165, 11, 90, 17},   // check box (110, 7) 60 x 10
        {1030, 11, 146, 120, 21},  // combo: closed height from the font, not 60 units
        {IDOK, 98, 195, 75, 23},   // (65, 120) 50 x 14
    };
    for (const Case &c : kCases) {
      Fl_Widget *widget = WidgetOf(d, c.id);
      ASSERT_NE(widget, nullptr) << c.id;
      EXPECT_EQ(widget->x(), c.x) << c.id;
      EXPECT_EQ(widget->y(), c.y) << c.id;
      EXPECT_EQ(widget->w(), c.w) << c.id;
      EXPECT_EQ(widget->h(), c.h) << c.id;
    }
  });
}

// Covers both ways into each look: 1003 starts read-only and 1004 disabled by the template, while
// the later calls change the state of a live control.
TEST_F(Screen, ReadOnlyAndDisabledEditsShowTheDialogColour) {
  RunInside(&uitest::kControlsDialog, nullptr, [](HWND d) {
    EXPECT_EQ(WidgetOf(d, 1001)->color(), FL_BACKGROUND2_COLOR);
    EXPECT_EQ(WidgetOf(d, 1003)->color(), FL_BACKGROUND_COLOR);
    EXPECT_TRUE(static_cast<Fl_Input *>(WidgetOf(d, 1003))->readonly());
    EXPECT_EQ(WidgetOf(d, 1004)->color(), FL_BACKGROUND_COLOR);
    EXPECT_FALSE(WidgetOf(d, 1004)->active());
    EnableWindow(GetDlgItem(d, 1004), TRUE);
    EXPECT_EQ(WidgetOf(d, 1004)->color(), FL_BACKGROUND2_COLOR);
    SendDlgItemMessageA(d, 1001, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(static_cast<Fl_Input *>(WidgetOf(d, 1001))->readonly());
  });
}

// No event loop runs between a call and its check, so the backend has to update the widget within
// the call itself.
TEST_F(Screen, ProgramChangesShowAtOnce) {
  RunInside(&uitest::kControlsDialog, nullptr, [](HWND d) {
    SetWindowTextA(d, "Renamed");
    EXPECT_STREQ(WindowOf(d)->label(), "Renamed");
    SetDlgItemTextA(d, 1040, "&Go");
    EXPECT_STREQ(WidgetOf(d, 1040)->label(), "&Go");
    ShowWindow(GetDlgItem(d, 1040), SW_HIDE);
    EXPECT_FALSE(WidgetOf(d, 1040)->visible());
    ShowWindow(GetDlgItem(d, 1040), SW_SHOW);
    EXPECT_TRUE(WidgetOf(d, 1040)->visible());
    // The default look follows BM_SETSTYLE.
    SendDlgItemMessageA(d, IDOK, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendDlgItemMessageA(d, 1040, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_FALSE(static_cast<qvfltk::PushWidget *>(WidgetOf(d, IDOK))->IsDefault());
    EXPECT_TRUE(static_cast<qvfltk::PushWidget *>(WidgetOf(d, 1040))->IsDefault());
  });
}

TEST_F(Screen, DialogsGoWhereTheirStyleSays) {
  int sx, sy, sw, sh;
  Fl::screen_work_area(sx, sy, sw, sh);
  // No owner, no DS_CENTER: the template position counts from the screen,
  // with room for the frame at (0, 0).
  RunInside(&uitest::kControlsDialog, nullptr, [sx, sy](HWND d) {
    // The frame lies outside the window's own x and y, so a dialog at template position (0, 0) is
    // moved in by the frame's left and top widths.
    EXPECT_EQ(WindowOf(d)->x(), sx + qvfltk::kFltkMinimalFrame.left);
    EXPECT_EQ(WindowOf(d)->y(), sy + qvfltk::kFltkMinimalFrame.top);
    // An owned dialog counts from its owner.
    QvDialogTemplate nested = uitest::kNestedDialog;
    nested.x = 10;  // 15 pixels
    nested.y = 8;   // 13 pixels
    Fl_Window *owner = WindowOf(d);
    // Runs a second modal loop inside the outer body, replacing g_body and g_dialog; the outer
    // RunBody goes on with its copies.
    RunInside(&nested, d, [owner](HWND inner) {
      EXPECT_EQ(WindowOf(inner)->x(), owner->x() + 15);
      EXPECT_EQ(WindowOf(inner)->y(), owner->y() + 13);
    });
  });
  QvDialogTemplate centred = uitest::kNestedDialog;
  centred.style |= DS_CENTER;
  RunInside(&centred, nullptr, [=](HWND d) {
    Fl_Window *w = WindowOf(d);
    // Compares doubled centres to stay in whole numbers. A width of 301 on a screen of 1024 leaves
    // 723 to share, so x is 361 or 362 and the doubled centre is off by 1, hence the tolerance.
    EXPECT_LE(abs(2 * w->x() + w->w() - (2 * sx + sw)), 1);
    EXPECT_LE(abs(2 * w->y() + w->h() - (2 * sy + sh)), 1);
  });
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcA(h, m, w, l);
}

// Follows one main window through hiding, owning a dialog, showing and destruction. The native
// window exists from creation on, but it is mapped only by SW_SHOW.
TEST_F(Screen, AHiddenMainWindowIsNeverMapped) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "FltkScreenMain";
  RegisterClassExA(&wc);
  HWND main = CreateWindowExA(0, "FltkScreenMain", "Main", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                              CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  ShowWindow(main, SW_HIDE);
  UpdateWindow(main);
  ASSERT_NE(WindowOf(main), nullptr);
  EXPECT_FALSE(WindowOf(main)->shown());
  // A dialog it owns runs and ends; the main window stays unmapped.
  RunInside(&uitest::kNestedDialog, main, [main](HWND d) {
    EXPECT_TRUE(WindowOf(d)->shown());
    EXPECT_FALSE(WindowOf(main)->shown());
  });
  EXPECT_FALSE(WindowOf(main)->shown());
  ShowWindow(main, SW_SHOW);
  EXPECT_TRUE(WindowOf(main)->shown());
  DestroyWindow(main);
  // Destroying the window must also drop its native object, or the lookup would still find it.
  EXPECT_EQ(FindNative(main), nullptr);
}

// The icon template points into this vector and the resource table points at the template. All
// three are globals so that those pointers outlive the test that registers them.
std::vector<unsigned char> g_icon;
// A text of "#" and a number names the icon by its id: 4242 is registered by the test, 32515 is a
// system icon.
const QvControlTemplate kIconControls[] = {
    {"STATIC", "#4242", 7, WS_CHILD | WS_VISIBLE | SS_ICON, 0, 7, 7, 16, 16},
    {"STATIC", "#32515", 8, WS_CHILD | WS_VISIBLE | SS_ICON, 0, 40, 7, 16, 16},
};
// The final 2 is the number of entries in kIconControls and must change along with it.
const QvDialogTemplate kIconDialog = {
    4243, "Icons", "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0,
    80,   40,      kIconControls,   2};
QvIconTemplate g_iconTemplate;
QvResourceTable g_iconTable;

TEST_F(Screen, IconStaticsShowTheIconAtItsOwnSize) {
  std::ifstream in(QV_SOURCE_DIR "/demo/qvProbe.ico", std::ios::binary);
  g_icon.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Stops before anything is registered when the file could not be read, as the vector is then
  // empty.
  ASSERT_FALSE(g_icon.empty());
  g_iconTemplate = QvIconTemplate{4242, g_icon.data(), g_icon.size()};
  g_iconTable =
      QvResourceTable{"icons", nullptr, 0, nullptr, 0, nullptr, 0, &g_iconTemplate, 1, nullptr, 0};
  QvRegisterResources(&g_iconTable);
  RunInside(&kIconDialog, nullptr, [](HWND d) {
    qvfltk::Native *n = FindNative(GetDlgItem(d, 7));
    ASSERT_NE(n, nullptr);
    ASSERT_NE(n->icon, nullptr);
    EXPECT_EQ(n->icon->w(), 32);
    // The template's 16 by 16 units would be 24 by 26 pixels at base units 6 by 13; the control
    // takes the icon's size instead.
    EXPECT_EQ(n->widget->w(), 32);
    EXPECT_EQ(n->widget->h(), 32);
    // A system icon has no picture file: nothing is shown, nothing fails.
    qvfltk::Native *system = FindNative(GetDlgItem(d, 8));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->icon, nullptr);
  });
}

// ---- Message boxes ----

struct BoxCase {
  const char *name;
  UINT type;
  // Runs while the box is open and has to make it close, or MessageBoxA does not return.
  std::function<void(Fl_Window *)> answer;
  int result;
};

// Title and geometry are noted while the box is open, since its window cannot be asked once
// MessageBoxA has returned.
struct SeenBox {
  std::string title;
  int x = 0, y = 0, w = 0, h = 0;
} g_seen;
const BoxCase *g_boxCase = nullptr;

// Polls every 10 ms until the modal window is the message box; before that it may still be the
// owner dialog.
void AnswerBox(void *) {
  Fl_Window *box = Fl::modal();
  if (!box || !box->label() || std::string(box->label()) != "Box title") {
    Fl::repeat_timeout(0.01, AnswerBox);
    return;
  }
  // Recorded before answering, because the answer may close the box.
  g_seen = SeenBox{box->label(), box->x(), box->y(), box->w(), box->h()};
  g_boxCase->answer(box);
}

// Matches the whole label, including any "&"; null when no child has it.
Fl_Widget *ButtonLabelled(Fl_Window *box, const char *label) {
  for (int i = 0; i < box->children(); ++i)
    if (box->child(i)->label() && std::string(box->child(i)->label()) == label)
      return box->child(i);
  return nullptr;
}

const BoxCase kBoxCases[] = {
    {"Enter answers OK", MB_OK | MB_ICONWARNING, [](Fl_Window *b) { Key(b, FL_Enter, "\r"); },
     IDOK},
    {"Escape on a lone OK answers OK", MB_OK, [](Fl_Window *b) { Key(b, FL_Escape, "\x1b"); },
     IDOK},
    {"Escape cancels", MB_OKCANCEL | MB_ICONQUESTION,
     [](Fl_Window *b) { Key(b, FL_Escape, "\x1b"); }, IDCANCEL},
    {"the close box cancels", MB_OKCANCEL, [](Fl_Window *b) { CloseBox(b); }, IDCANCEL},
    {"a click answers with its button", MB_OKCANCEL,
     [](Fl_Window *b) { Click(ButtonLabelled(b, "Cancel")); }, IDCANCEL},
    {"the second button as default", MB_YESNO | MB_DEFBUTTON2 | MB_ICONHAND,
     [](Fl_Window *b) { Key(b, FL_Enter, "\r"); }, IDNO},
    {"Yes/No has no close and no Escape", MB_YESNO | MB_ICONASTERISK,
     [](Fl_Window *b) {
       // Only the final Enter may end the box. Had the close box or Escape been accepted, the
       // answer would not come from the default button, Yes.
       CloseBox(b);
       Key(b, FL_Escape, "\x1b");
       Key(b, FL_Enter, "\r");
     },
     IDYES},
};

TEST_F(Screen, MessageBoxesAnswerAndSitOnTheirOwner) {
  for (const BoxCase &c : kBoxCases) {
    g_boxCase = &c;
    // Cleared for each case, so that a box that was never seen fails instead of passing on the
    // previous case's values.
    g_seen = SeenBox();
    RunInside(&uitest::kControlsDialog, nullptr, [&c](HWND d) {
      // Queued before the call because MessageBoxA blocks until the box is answered.
      Fl::add_timeout(0.01, AnswerBox);
      int answer = MessageBoxA(d, "A line of text\nand a second one.", "Box title", c.type);
      Fl::remove_timeout(AnswerBox);
      EXPECT_EQ(answer, c.result) << c.name;
      EXPECT_EQ(g_seen.title, "Box title") << c.name;
      Fl_Window *owner = WindowOf(d);
      EXPECT_LE(abs(2 * g_seen.x + g_seen.w - (2 * owner->x() + owner->w())), 1) << c.name;
      EXPECT_LE(abs(2 * g_seen.y + g_seen.h - (2 * owner->y() + owner->h())), 1) << c.name;
      // The dialog gets its input back.
      EXPECT_EQ(Fl::modal(), owner) << c.name;
    });
  }
}

}  // namespace
}  // namespace fltktest
