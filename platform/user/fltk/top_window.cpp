#include "top_window.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>

#include "input_bridge.h"
#include "mirror.h"
#include "native.h"

namespace qvfltk {
namespace {

// Motif window manager hints: which functions the frame offers.
const unsigned long kMwmHintsFunctions = 1, kMwmFuncMove = 4, kMwmFuncMinimize = 8,
                    kMwmFuncClose = 32;

// Windows shows the close box (and a minimize box) only with a system menu;
// our windows keep their size.
void AskForFrameButtons(Fl_Window *win, uint32_t style) {
  if (!fl_display || !win->shown()) return;
  unsigned long functions = kMwmFuncMove;
  if (style & WS_SYSMENU) {
    functions |= kMwmFuncClose;
    if (style & WS_MINIMIZEBOX) functions |= kMwmFuncMinimize;
  }
  unsigned long hints[5] = {kMwmHintsFunctions, functions, 0, 0, 0};
  Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(fl_display, fl_xid(win), atom, atom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char *>(hints), 5);
}

void Closed(Fl_Widget *w, void *) {
  // The Escape key reaches TopWindow::handle; only the close box gets here.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  UserClosed(HwndOf(w));
}

Box WorkArea() {
  Box b;
  Fl::screen_work_area(b.x, b.y, b.w, b.h);
  return b;
}

Box Screen() {
  Box b;
  Fl::screen_xywh(b.x, b.y, b.w, b.h);
  return b;
}

void FirstShow(Native *n, const QvWindowInfo &info) {
  Fl_Window *win = n->window;
  Box box;
  if (info.kind == QvKindDialog) {
    Box owner;
    bool hasOwner = info.owner && WindowBox(info.owner, &owner);
    box = PlaceDialog(info.style, info.dialogUnits, n->font.base, hasOwner ? &owner : nullptr,
                      Screen(), WorkArea());
  } else {
    box = Box{info.pixels.left, info.pixels.top, std::max(1, win->w()), std::max(1, win->h())};
    box = KeptOnScreen(box, WorkArea(), (info.style & WS_CAPTION) ? kFltkMinimalFrame : Frame());
  }
  win->position(box.x, box.y);
  win->size_range(win->w(), win->h(), win->w(), win->h());
  if (!(info.style & WS_CAPTION)) win->border(0);
  // The core pushes a modal dialog before showing it.
  if (QvActiveModal() == n->hwnd)
    win->set_modal();
  else if (info.owner)
    win->set_non_modal();
  n->everShown = true;
}

}  // namespace

TopWindow::TopWindow(int w, int h, bool dialog) : Fl_Double_Window(w, h), dialog_(dialog) {
  end();  // Fl_Window's constructor starts adding widgets to it
}

int TopWindow::handle(int event) {
  HWND hwnd = HwndOf(this);
  Native *n = FindNative(hwnd);
  bool input = event == FL_PUSH || event == FL_KEYBOARD || event == FL_SHORTCUT ||
               event == FL_RELEASE || event == FL_DRAG || event == FL_MOUSEWHEEL;
  // A window under a modal one takes no input (FLTK's modality holds too).
  if (n && !n->enabled && input) return 1;
  // The core's focus goes to controls, not FLTK's navigation. When the window
  // gets the keyboard back (the user returns to it), hand it straight to the
  // core's focused control: FLTK keeps the focus on a child that takes it here,
  // so a key typed in the same batch of events reaches that control.
  if (event == FL_FOCUS) {
    AlignFocus();
    return 1;
  }
  if (dialog_ && (event == FL_KEYBOARD || event == FL_SHORTCUT)) {
    int key = Fl::event_key();
    bool plain = !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META));
    if (key == FL_Escape && plain) {
      UserKey(hwnd, VK_ESCAPE);
      return 1;
    }
    if ((key == FL_Enter || key == FL_KP_Enter) && plain) {
      UserKey(hwnd, VK_RETURN);
      return 1;
    }
    if (key == FL_Tab && plain) {
      UserTabbed(hwnd, Fl::event_shift() != 0);
      return 1;
    }
    bool arrow = key == FL_Left || key == FL_Right || key == FL_Up || key == FL_Down;
    if (event == FL_KEYBOARD && arrow) return 1;
  }
  return Fl_Double_Window::handle(event);
}

Box PlaceDialog(uint32_t style, const RECT &dialogUnits, BaseUnits base, const Box *owner,
                const Box &screen, const Box &workArea) {
  Box du = DialogUnitsToBox(dialogUnits, base);
  const Frame frame = (style & WS_CAPTION) ? kFltkMinimalFrame : Frame();
  if (style & DS_CENTER) return CentredOn(owner ? *owner : workArea, du.w, du.h, workArea, frame);
  Box b = du;
  const bool fromOwner = owner && !(style & DS_ABSALIGN);
  b.x += fromOwner ? owner->x : screen.x;
  b.y += fromOwner ? owner->y : screen.y;
  return KeptOnScreen(b, workArea, frame);
}

bool WindowBox(HWND hwnd, Box *box) {
  Native *n = FindNative(hwnd);
  if (!n || !n->window || !n->window->visible()) return false;
  *box = Box{n->window->x(), n->window->y(), n->window->w(), n->window->h()};
  return true;
}

void CreateTopLevel(HWND hwnd, const QvWindowInfo &info) {
  Native *n = AddNative(hwnd);
  n->kind = info.kind;
  bool dialog = info.kind == QvKindDialog;
  // Controls made with CreateWindowExA inside a program's window get the
  // 8-point dialog font too.
  n->font = FontForDialog(dialog ? info.fontPointSize : 8);
  Box size = dialog ? DialogUnitsToBox(info.dialogUnits, n->font.base)
                    : Box{0, 0, info.pixels.right - info.pixels.left,
                          info.pixels.bottom - info.pixels.top};
  auto *win = new TopWindow(std::max(1, size.w), std::max(1, size.h), dialog);
  win->user_data(hwnd);
  win->callback(Closed);
  n->widget = win;
  n->window = win;
  Mirror(hwnd, ~0u);
}

void MirrorTopLevel(Native *n, const QvWindowInfo &info, unsigned what) {
  Fl_Window *win = n->window;
  if ((what & QvChangeText) && (!win->label() || info.text != win->label()))
    win->copy_label(info.text.c_str());
  if (what & QvChangeEnabled) n->enabled = info.enabled;
  if (what & QvChangeVisible) {
    if (info.visible && !win->visible()) {
      if (!n->everShown) FirstShow(n, info);
      win->show();
      AskForFrameButtons(win, info.style);
      AlignFocus();
    } else if (!info.visible && win->visible()) {
      win->hide();
    }
  }
  if ((what & QvChangeStyle) && win->shown()) AskForFrameButtons(win, info.style);
}

}  // namespace qvfltk
