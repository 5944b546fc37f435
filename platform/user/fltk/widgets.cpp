/*
 * Turns FLTK events on buttons, marks, edits and combo boxes into reports to the core, and paints
 * the state the core mirrors back. Both button classes pass their events through ButtonEvent first
 * and fall back to their FLTK base class only when it returns -1. Edits and combo boxes let FLTK
 * handle an event and report a focus it accepted afterwards. The pressed flag is the one piece of
 * state the buttons change themselves, and it never counts as a mark.
 */
#include "widgets.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include "input_bridge.h"
#include "marks.h"
#include "statics.h"
#include "native.h"

namespace qvfltk {

// Keeps the caller's pressed flag in step with the left button and sets *clicked for one call
// only; the caller reports the click after this returns. Returning 0 means refused, and unlike -1
// it also keeps the event from the base class.
int ButtonEvent(Fl_Button *button, int event, bool *pressed, bool *clicked) {
  *clicked = false;
  HWND hwnd = HwndOf(button);
  switch (event) {
    case FL_PUSH:
      if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
      *pressed = true;
      button->redraw();
      return 1;
    case FL_DRAG: {
      bool inside = Fl::event_inside(button) != 0;
      // Dragging off the button lifts it and dragging back pushes it again, with a redraw only
      // when the pointer crosses the edge.
      if (inside != *pressed) {
        *pressed = inside;
        button->redraw();
      }
      return 1;
    }
    case FL_RELEASE: {
      if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
      // Read before the flag is cleared below: a click needs the button still held down and the
      // pointer inside it.
      bool click = *pressed && Fl::event_inside(button);
      *pressed = false;
      button->redraw();
      *clicked = click;
      return 1;
    }
    case FL_KEYBOARD:
      if (Fl::focus() == button && Fl::event_key() == ' ' &&
          !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))) {
        *clicked = true;
        return 1;
      }
      // Other keys are refused here, so Fl_Button's own key handling never runs.
      return 0;
    case FL_SHORTCUT:
      if (!button->test_shortcut()) return 0;
      *clicked = true;
      return 1;
    case FL_FOCUS: {
      // Called directly because the focus is reported only when FLTK accepted it, and the caller
      // must not handle the event again.
      int taken = button->Fl_Button::handle(event);
      if (taken) UserFocused(hwnd);
      return taken;
    }
  }
  return -1;
}

PushWidget::PushWidget(int x, int y, int w, int h, bool pushLike)
    : Fl_Button(x, y, w, h), pushLike_(pushLike) {}

void PushWidget::SetDefault(bool on) {
  if (on == default_) return;
  default_ = on;
  redraw();
}

int PushWidget::handle(int event) {
  bool clicked = false;
  int r = ButtonEvent(this, event, &pressed_, &clicked);
  // A click always comes with r equal to 1, so no member is touched once the click has been
  // reported.
  if (clicked) click_ ? click_() : UserClicked(HwndOf(this));
  return r >= 0 ? r : Fl_Button::handle(event);
}

void PushWidget::draw() {
  bool down = pressed_ || (pushLike_ && value());
  // The default button gives up one pixel on each side for its black frame: a 75 x 23 button draws
  // its face 73 x 21 at offset 1,1.
  int inset = default_ ? 1 : 0;
  int bx = x() + inset, by = y() + inset, bw = w() - 2 * inset, bh = h() - 2 * inset;
  // A marked push-like button shows a lighter face, as Windows' checked look.
  Fl_Color face = pushLike_ && value() && !pressed_ ? fl_lighter(color()) : color();
  draw_box(down ? FL_DOWN_BOX : FL_UP_BOX, bx, by, bw, bh, face);
  int shift = down ? 1 : 0;
  draw_label(bx + shift, by + shift, bw, bh);
  if (default_) {
    fl_color(FL_BLACK);
    fl_rect(x(), y(), w(), h());
  }
  if (Fl::focus() == this) draw_focus(FL_UP_BOX, bx, by, bw, bh);
}

CheckWidget::CheckWidget(int x, int y, int w, int h, bool radio)
    : Fl_Check_Button(x, y, w, h), radio_(radio) {
  // Fl_Check_Button starts out as a toggle that flips its own value; as a normal button it leaves
  // the mark to the core.
  type(FL_NORMAL_BUTTON);
}

int CheckWidget::handle(int event) {
  bool clicked = false;
  int r = ButtonEvent(this, event, &pressed_, &clicked);
  if (clicked) UserClicked(HwndOf(this));
  return r >= 0 ? r : Fl_Check_Button::handle(event);
}

void CheckWidget::draw() {
  // The background first: redrawn text would otherwise pile up on its own
  // anti-aliased edges.
  fl_color(window() ? window()->color() : color());
  fl_rectf(x(), y(), w(), h());
  bool enabled = active_r() != 0;
  int size = radio_ ? kRadioMarkSize : kCheckMarkSize;
  int my = y() + (h() - size) / 2;
  if (radio_)
    DrawRadioMark(x(), my, value() != 0, enabled);
  else
    DrawCheckMark(x(), my, value() != 0, enabled);
  int tx = x() + kMarkTextOffset, tw = w() - kMarkTextOffset;
  if (tw <= 0 || !label()) return;
  Fl_Align align =
      static_cast<Fl_Align>(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | (this->align() & FL_ALIGN_WRAP));
  // fl_draw_shortcut is global to FLTK, so it is put back at the end. While it is 1, an "&"
  // underlines the next letter instead of being drawn.
  char savedPrefix = fl_draw_shortcut;
  fl_draw_shortcut = 1;
  fl_font(labelfont(), labelsize());
  if (enabled) {
    fl_color(labelcolor());
    fl_draw(label(), tx, y(), tw, h(), align, nullptr, 0);
  } else {
    DrawDisabledText(label(), tx, y(), tw, h(), align);
  }
  if (Fl::focus() == this && Fl::visible_focus()) {
    int lw = 0, lh = 0;
    fl_measure(label(), lw, lh, 0);
    // The text is measured unwrapped and may be wider than its space; the focus frame then stops
    // at the text area.
    if (lw > tw) lw = tw;
    draw_focus(FL_NO_BOX, tx - 2, y() + (h() - lh) / 2 - 1, lw + 4, lh + 2);
  }
  fl_draw_shortcut = savedPrefix;
}

EditWidget::EditWidget(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {
  when(FL_WHEN_CHANGED);
}

int EditWidget::handle(int event) {
  // FLTK types a Tab on Ctrl+I; a single-line edit takes no control
  // characters, and the Tab key itself belongs to the dialog.
  if (event == FL_KEYBOARD && Fl::event_length() == 1 && Fl::event_text()[0] == '\t') return 0;
  // A single-line edit keeps a pasted text up to its first line break.
  if (event == FL_PASTE && Fl::e_text) {
    int n = 0;
    while (n < Fl::e_length && Fl::e_text[n] != '\r' && Fl::e_text[n] != '\n') ++n;
    // Only the length is cut, before Fl_Input reads it: "ab\r\ncd" pastes as "ab", and a text that
    // starts with a line break pastes as nothing.
    Fl::e_length = n;
  }
  int r = Fl_Input::handle(event);
  if (event == FL_FOCUS && r) UserFocused(HwndOf(this));
  return r;
}

void EditWidget::ShowState(bool enabled, bool readOnly) {
  if (enabled != (active() != 0)) enabled ? activate() : deactivate();
  readonly(readOnly ? 1 : 0);
  Fl_Color face = enabled && !readOnly ? FL_BACKGROUND2_COLOR : FL_BACKGROUND_COLOR;
  if (color() != face) {
    color(face);
    redraw();
  }
}

ComboWidget::ComboWidget(int x, int y, int w, int h) : Fl_Choice(x, y, w, h) {
  // FL_WHEN_NOT_CHANGED runs the callback even when the user picks the entry already shown.
  when(FL_WHEN_RELEASE | FL_WHEN_NOT_CHANGED);
}

int ComboWidget::handle(int event) {
  HWND hwnd = HwndOf(this);
  if (event == FL_PUSH && Fl::focus() != this) {
    // Windows moves the focus on the press, before the list drops down.
    UserFocused(hwnd);
    // Reporting the focus can run program code that destroys, disables or hides this control. The
    // handle was fetched beforehand, and the lookup comes first so that no member is read once the
    // window is gone.
    if (!FindNative(hwnd) || !active_r() || !visible_r()) return 1;
  }
  int r = Fl_Choice::handle(event);
  if (event == FL_FOCUS && r) UserFocused(hwnd);
  return r;
}

}  // namespace qvfltk
