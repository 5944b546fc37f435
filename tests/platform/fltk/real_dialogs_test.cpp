// The programs' own dialogs (from their .rc scripts) on the screen: every
// text fits where it is drawn, nothing overlaps, and a screenshot of each
// goes to the build's artifacts folder for people to look at.
#include <gtest/gtest.h>

#include <windows.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backend.h"
#include "fltk_backend.h"
#include "marks.h"
#include "native.h"
#include "statics.h"
#include "widgets.h"

namespace fltktest {
namespace {

using qvfltk::Box;
using qvfltk::FindNative;

HWND g_dialog = nullptr;
void (*g_inspect)(HWND) = nullptr;

INT_PTR CALLBACK ShowProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    g_dialog = dialog;
    return TRUE;
  }
  return FALSE;
}

void Inspect(void *) {
  g_inspect(g_dialog);
  EndDialog(g_dialog, 0);
}

// Shows dialog `id` of the registered resources and inspects it from inside
// its modal loop.
void ShowDialog(int id, void (*inspect)(HWND)) {
  g_inspect = inspect;
  ASSERT_TRUE(QvInstallBackend(QvFltkBackend()));
  Fl::add_timeout(0.0, Inspect);
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), nullptr, ShowProc, 0);
  Fl::remove_timeout(Inspect);
}

bool Overlap(const Box &a, const Box &b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string Name(HWND control) {
  QvWindowInfo info;
  QvGetWindowInfo(control, &info);
  return std::to_string(info.id) + " \"" + info.text + "\"";
}

int TextWidth(const Fl_Widget *w) {
  if (!w->label()) return 0;
  fl_font(w->labelfont(), w->labelsize());
  int tw = 0, th = 0;
  fl_measure(w->label(), tw, th, 0);
  return tw;
}

// Where a control puts ink: its box, and for texts that run on, the text.
// Empty (w = 0) for group boxes, which frame others.
Box Ink(HWND control, std::string *problem) {
  QvWindowInfo info;
  qvfltk::Native *n = FindNative(control);
  if (!n || !n->widget || !QvGetWindowInfo(control, &info)) return Box();
  Fl_Widget *w = n->widget;
  Box box{w->x(), w->y(), w->w(), w->h()};
  int tw = TextWidth(w);
  if (dynamic_cast<qvfltk::GroupBoxWidget *>(w)) {
    if (tw + 2 * 8 > w->w()) *problem = "caption wider than the group box";
    return Box();
  }
  if (dynamic_cast<qvfltk::PushWidget *>(w)) {
    if (tw > w->w() - 4) *problem = "text wider than the button";
  } else if (dynamic_cast<qvfltk::CheckWidget *>(w)) {
    box.w = std::max(box.w, qvfltk::kMarkTextOffset + tw);
  } else if (dynamic_cast<qvfltk::LabelWidget *>(w) && (info.style & SS_TYPEMASK) <= SS_RIGHT) {
    int run = std::max(0, tw - w->w());  // what runs beyond the box, one line
    if ((info.style & SS_TYPEMASK) == SS_RIGHT) box.x -= run;
    if ((info.style & SS_TYPEMASK) == SS_CENTER) box.x -= run / 2;
    box.w += run;
  }
  return box;
}

void ExpectTidy(HWND dialog) {
  std::vector<HWND> controls;
  for (HWND c : QvGetChildren(dialog))
    if (IsWindowVisible(c)) controls.push_back(c);
  std::vector<Box> ink;
  Fl_Window *window = FindNative(dialog)->window;
  for (HWND c : controls) {
    std::string problem;
    ink.push_back(Ink(c, &problem));
    EXPECT_TRUE(problem.empty()) << Name(c) << ": " << problem;
    const Box &b = ink.back();
    if (b.w == 0) continue;
    EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= window->w() && b.y + b.h <= window->h())
        << Name(c) << " leaves the dialog";
  }
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j)
      if (ink[i].w && ink[j].w) {
        EXPECT_FALSE(Overlap(ink[i], ink[j]))
            << Name(controls[i]) << " overlaps " << Name(controls[j]);
      }
}

// A screenshot of the dialog into the artifacts folder, when ImageMagick's
// import is there.
void Screenshot(HWND dialog, const char *name) {
  if (system("command -v import >/dev/null 2>&1") != 0) return;
  Fl_Window *window = FindNative(dialog)->window;
  window->wait_for_expose();  // mapped and exposed: then drawn
  Fl::flush();
  XSync(fl_display, False);
  std::string command = "mkdir -p '" QV_ARTIFACTS "' && import -window " +
                        std::to_string(fl_xid(window)) + " '" QV_ARTIFACTS "/" + name + "'";
  EXPECT_EQ(system(command.c_str()), 0) << command;
}

TEST(RealDialogs, ProgrammerDialogIsTidy) {
  ShowDialog(129, [](HWND d) {
    ExpectTidy(d);
    Screenshot(d, "fltk_dialog_129_programmer.png");
  });
}

TEST(RealDialogs, DemoDialogIsTidy) {
  ShowDialog(102, [](HWND d) {
    ExpectTidy(d);
    Screenshot(d, "fltk_dialog_102_demo.png");
  });
}

TEST(RealDialogs, AboutBoxesAreTidy) {
  ShowDialog(103, [](HWND d) { ExpectTidy(d); });  // qvBurn's
  ShowDialog(101, [](HWND d) {                     // qvProbe's
    ExpectTidy(d);
    Screenshot(d, "fltk_dialog_101_about.png");
  });
}

}  // namespace
}  // namespace fltktest
