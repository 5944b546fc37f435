#include "fake_events.h"

#include <FL/Fl.H>
#include <string.h>

#include <string>

namespace fltktest {
namespace {

std::string g_text;  // Fl::e_text points here during a key or paste

struct PendingPick {
  int from = -1, to = -1;  // to < 0: dismiss the list with Escape
  int tries = 0;
} g_pick;

void SetText(const char *text) {
  g_text = text ? text : "";
  Fl::e_text = &g_text[0];
  Fl::e_length = static_cast<int>(g_text.size());
}

void AnswerList(void *) {
  Fl_Window *list = Fl::grab();
  if (!list) {
    // The list is not up yet (or never came): try again a few times.
    if (++g_pick.tries < 100) Fl::repeat_timeout(0.01, AnswerList);
    return;
  }
  if (g_pick.to < 0) {
    Key(list, FL_Escape);
    return;
  }
  int steps = g_pick.to - g_pick.from;
  for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) Key(list, steps < 0 ? FL_Up : FL_Down);
  Key(list, FL_Enter);
}

// A press on the choice drops its list down; FLTK runs the list's own loop
// inside the press, where AnswerList answers it.
void DropDown(Fl_Choice *choice, int index) {
  g_pick = PendingPick{choice->value(), index, 0};
  Fl::add_timeout(0.01, AnswerList);
  Fl::e_state = FL_BUTTON1;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl_Window *window = choice->top_window();
  Fl::e_x = choice->x() + choice->w() / 2;
  Fl::e_y = choice->y() + choice->h() / 2;
  Fl::e_x_root = window->x() + Fl::e_x;
  Fl::e_y_root = window->y() + Fl::e_y;
  Fl::handle(FL_PUSH, window);  // returns once the list is answered
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, window);
  Fl::remove_timeout(AnswerList);
}

}  // namespace

void Click(Fl_Widget *widget) {
  Fl_Window *window = widget->top_window();
  Fl::e_x = widget->x() + widget->w() / 2;
  Fl::e_y = widget->y() + widget->h() / 2;
  Fl::e_x_root = window->x() + Fl::e_x;
  Fl::e_y_root = window->y() + Fl::e_y;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_clicks = 0;
  Fl::e_is_click = 1;
  Fl::e_state = FL_BUTTON1;
  Fl::handle(FL_PUSH, window);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, window);
}

void Key(Fl_Window *window, int key, const char *text, int state) {
  Fl::e_keysym = Fl::e_original_keysym = key;
  Fl::e_state = state;
  SetText(text);
  Fl::handle(FL_KEYBOARD, window);
  Fl::handle(FL_KEYUP, window);
  Fl::e_state = 0;
  SetText("");
}

void Paste(Fl_Window *window, const char *text) {
  Fl_Widget *target = Fl::focus();
  if (!target || target->top_window() != window) return;
  SetText(text);
  target->handle(FL_PASTE);
  SetText("");
}

void CloseBox(Fl_Window *window) {
  Fl::handle(FL_CLOSE, window);
}

void Pick(Fl_Choice *choice, int index) {
  DropDown(choice, index);
}

void DropDownAndEscape(Fl_Choice *choice) {
  DropDown(choice, -1);
}

}  // namespace fltktest
