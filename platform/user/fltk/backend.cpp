// The FLTK backend: QvFltkBackend() and the callbacks of its QvBackend.
#include <stdlib.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <string>

#include "fltk_backend.h"
#include "create.h"
#include "event_wait.h"
#include "input_bridge.h"
#include "message_box.h"
#include "mirror.h"

namespace qvfltk {
namespace {

// Longer than any run: Fl::wait() without a window returns at once, this
// one blocks until an event arrives.
const double kForever = 1e20;

const char kHeadlessHint[] = "set QV_UI=headless or QV_UI_SCRIPT to run without a screen";

bool Open(std::string *why) {
  if (fl_display) return true;
  const char *name = getenv("DISPLAY");
  if (!name || !*name) {
    *why = std::string("cannot open display (DISPLAY is not set); ") + kHeadlessHint;
    return false;
  }
  // fl_open_display() would end the process on failure: try first.
  Display *display = XOpenDisplay(name);
  if (!display) {
    *why = std::string("cannot open display \"") + name + "\"; " + kHeadlessHint;
    return false;
  }
  fl_open_display(display);
  ChooseFace();
  return true;
}

void WindowCreated(HWND window) {
  CreateWidget(window);
}

void WindowDestroyed(HWND window) {
  DestroyWidget(window);
}

void WindowChanged(HWND window, unsigned what) {
  Mirror(window, what);
}

void FocusChanged(HWND oldFocus, HWND newFocus) {
  CoreFocusChanged(oldFocus, newFocus);
}

bool Ended(void *dialog) {
  return QvModalEnded(static_cast<HWND>(dialog));
}

// One round of the loop: posted messages first (they may end the dialog),
// then FLTK's focus set right, then the next event.
void RunModal(HWND dialog) {
  while (!QvModalEnded(dialog)) {
    QvDispatchPosted();
    if (QvModalEnded(dialog)) break;
    AlignFocus();
    WaitUnless(Ended, dialog);
  }
}

int ShowBox(HWND owner, const char *text, const char *caption, UINT type) {
  return ShowMessageBox(owner, text, caption, type);
}

void DialogEnded(int, INT_PTR) {}

bool Wait() {
  // Nothing mapped: no event can ever arrive.
  if (!Fl::first_window()) return false;
  AlignFocus();
  Fl::wait(kForever);
  return true;
}

const QvBackend kFltkBackend = [] {
  QvBackend b;
  b.name = "fltk";
  b.open = Open;
  b.window_created = WindowCreated;
  b.window_destroyed = WindowDestroyed;
  b.window_changed = WindowChanged;
  b.focus_changed = FocusChanged;
  b.run_modal = RunModal;
  b.message_box = ShowBox;
  b.dialog_ended = DialogEnded;
  b.wait = Wait;
  return b;
}();

}  // namespace
}  // namespace qvfltk

const QvBackend *QvFltkBackend(void) {
  return &qvfltk::kFltkBackend;
}
