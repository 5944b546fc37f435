/*
 * Builds a modal window on the stack, waits in a loop of its own until the window holds a nonzero
 * answer, and returns that answer. The type bits select a row of button IDs; the text is measured,
 * LayOutMessage turns the sizes into boxes, and the window and its buttons are made from those.
 * Button clicks, Enter, Escape and the close box all end the wait the same way, by setting the
 * window's answer.
 */
#include "message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <string>
#include <vector>

#include "backend.h"
#include "event_wait.h"
#include "font.h"
#include "input_bridge.h"
#include "layout.h"
#include "message_icons.h"
#include "top_window.h"
#include "widgets.h"

namespace qvfltk {
namespace {

struct ButtonSet {
  UINT type;
  int count;
  int ids[3];
  int escape;  // Escape / close box answer, 0: none
};
// SetOf uses the masked type as the index, so the rows must stay in the order of the MB_ values,
// MB_OK (0) to MB_CANCELTRYCONTINUE (6). The assertion below checks the number of rows, not their
// order.
const ButtonSet kButtonSets[] = {
    {MB_OK, 1, {IDOK}, IDOK},
    {MB_OKCANCEL, 2, {IDOK, IDCANCEL}, IDCANCEL},
    {MB_ABORTRETRYIGNORE, 3, {IDABORT, IDRETRY, IDIGNORE}, 0},
    {MB_YESNOCANCEL, 3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
    {MB_YESNO, 2, {IDYES, IDNO}, 0},
    {MB_RETRYCANCEL, 2, {IDRETRY, IDCANCEL}, IDCANCEL},
    {MB_CANCELTRYCONTINUE, 3, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL},
};
static_assert(sizeof(kButtonSets) / sizeof(kButtonSets[0]) == MB_CANCELTRYCONTINUE + 1,
              "one button set per MB_ type");

struct ButtonName {
  int id;
  const char *text;
};
const ButtonName kButtonNames[] = {
    {IDOK, "OK"},        {IDCANCEL, "Cancel"},       {IDABORT, "&Abort"},
    {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"},      {IDYES, "&Yes"},
    {IDNO, "&No"},       {IDTRYAGAIN, "&Try Again"}, {IDCONTINUE, "&Continue"},
};
static_assert(sizeof(kButtonNames) / sizeof(kButtonNames[0]) == 9, "every answer has a caption");

const ButtonSet *SetOf(UINT type) {
  UINT t = type & MB_TYPEMASK;
  return t < sizeof(kButtonSets) / sizeof(kButtonSets[0]) ? &kButtonSets[t] : nullptr;
}

// The text and icon of the box, drawn on the window's background.
class MessageWindow : public Fl_Double_Window {
 public:
  MessageWindow(const MessageLayout &m, UINT type, const std::string &text, const DialogFont &f)
      : Fl_Double_Window(m.w, m.h), layout_(m), type_(type), text_(text), font_(f) {
    // An FLTK group collects new widgets from its constructor on; end() stops that, and the
    // buttons are added explicitly later.
    end();
  }

  // Stays 0 while the box is open; any other value ends the loop in ShowMessageBox.
  int answer = 0;
  int escape = 0;

  int handle(int event) override {
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
      int key = Fl::event_key();
      if (key == FL_Escape) {
        if (escape) answer = escape;
        // Escape counts as handled even when it has no answer, so FLTK looks for no other taker.
        return 1;
      }
      if (key == FL_Enter || key == FL_KP_Enter) {
        answer = FocusedAnswer();
        return 1;
      }
    }
    return Fl_Double_Window::handle(event);
  }

  std::vector<std::pair<PushWidget *, int>> buttons;

 protected:
  void draw() override {
    // The base class paints the background and buttons, so it has to run before the icon and text
    // or it would cover them.
    Fl_Double_Window::draw();
    DrawMessageIcon(type_, layout_.icon.x, layout_.icon.y);
    fl_font(font_.face, font_.size);
    fl_color(FL_BLACK);
    const Box &t = layout_.text;
    // The final 0 turns off FLTK's "@" symbols; fl_measure gets the same 0, so the measured size
    // fits what is drawn.
    fl_draw(text_.c_str(), t.x, t.y, t.w, t.h,
            static_cast<Fl_Align>(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP),
            nullptr, 0);
  }

 private:
  int FocusedAnswer() const {
    for (const auto &b : buttons)
      if (Fl::focus() == b.first) return b.second;
    // With the focus on none of the buttons, Enter gives the first button's answer.
    return buttons.empty() ? IDOK : buttons.front().second;
  }

  MessageLayout layout_;
  UINT type_;
  std::string text_;
  DialogFont font_;
};

bool Answered(void *box) {
  return static_cast<MessageWindow *>(box)->answer != 0;
}

// Replaces FLTK's default window callback, which would hide the window while the loop still waits
// for an answer.
void CloseBox(Fl_Widget *w, void *) {
  auto *box = static_cast<MessageWindow *>(w);
  if (box->escape) box->answer = box->escape;
}

}  // namespace

int MessageButtons(UINT type, int ids[3]) {
  const ButtonSet *set = SetOf(type);
  if (!set) return 0;
  for (int i = 0; i < set->count; ++i) ids[i] = set->ids[i];
  return set->count;
}

int MessageEscapeAnswer(UINT type) {
  const ButtonSet *set = SetOf(type);
  return set ? set->escape : 0;
}

const char *MessageButtonText(int id) {
  for (const ButtonName &b : kButtonNames)
    if (b.id == id) return b.text;
  return "";
}

int ShowMessageBox(HWND owner, const char *text, const char *caption, UINT type) {
  // MessageButtons leaves ids alone for an unknown type, so the preset IDOK becomes the single
  // button's answer.
  int ids[3] = {IDOK, 0, 0};
  int count = MessageButtons(type, ids);
  if (count == 0) {  // an unknown type shows OK, as Windows does
    count = 1;
    // With the type bits cleared the type reads as MB_OK, so MessageEscapeAnswer gives IDOK too.
    type &= ~static_cast<UINT>(MB_TYPEMASK);
  }
  DialogFont font = FontForDialog(8);
  std::string body = text ? text : "";
  Box work;
  Fl::screen_work_area(work.x, work.y, work.w, work.h);
  fl_font(font.face, font.size);
  int tw = 0, th = 0;
  fl_measure(body.c_str(), tw, th, 0);
  int widest = work.w * 5 / 8;  // longer lines wrap, as Windows' boxes do
  // A width of 0 measured the text unwrapped; a nonzero one makes fl_measure wrap there and return
  // the new height. A 1920-pixel work area wraps at 1200.
  if (tw > widest) {
    tw = widest;
    th = 0;
    fl_measure(body.c_str(), tw, th, 0);
  }
  bool icon = HasMessageIcon(type);
  MessageLayout layout = LayOutMessage(tw, th, icon, count);

  // Without this the window would become a child of whatever group is still open.
  Fl_Group::current(nullptr);
  MessageWindow box(layout, type, body, font);
  box.copy_label(caption ? caption : "");
  box.escape = MessageEscapeAnswer(type);
  box.callback(CloseBox);
  // MB_DEFBUTTON2 is 0x100, which gives index 1. An index beyond the last button falls back to the
  // first.
  int defIndex = static_cast<int>((type >> 8) & 3);
  if (defIndex >= count) defIndex = 0;
  for (int i = 0; i < count; ++i) {
    const Box &b = layout.buttons[i];
    auto *button = new PushWidget(b.x, b.y, b.w, b.h, false);
    button->label(MessageButtonText(ids[i]));
    button->labelfont(font.face);
    button->labelsize(font.size);
    button->labeltype(PlainLabel());
    button->SetDefault(i == defIndex);
    int id = ids[i];
    MessageWindow *win = &box;
    // The raw pointer stays valid because the box owns its buttons and deletes them when it is
    // destroyed.
    button->OnClick([win, id]() { win->answer = id; });
    box.add(button);
    box.buttons.push_back({button, id});
  }
  Box on;
  Box screen = work;
  Box place = CentredOn(owner && WindowBox(owner, &on) ? on : screen, layout.w, layout.h, screen,
                        kFltkMinimalFrame);
  box.position(place.x, place.y);
  // Equal minimum and maximum sizes keep the user from resizing the box, whose layout is fixed.
  box.size_range(layout.w, layout.h, layout.w, layout.h);
  box.set_modal();
  box.show();
  box.buttons[defIndex].first->take_focus();
  while (!box.answer) {
    WaitUnless(Answered, &box);
    // The wait can end without an answer; posted work is then dispatched before waiting again.
    if (!box.answer) QvDispatchPosted();
  }
  box.hide();
  // The box's buttons held FLTK's focus, so it is matched to the core's focus again once the box
  // is hidden.
  AlignFocus();
  return box.answer;
}

}  // namespace qvfltk
