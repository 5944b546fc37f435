#include "conformance/screen_driver.h"

#include <ctype.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/fl_utf8.h>

#include <string>
#include <vector>

#include "backend.h"
#include "fltk_backend.h"
#include "conformance/fake_events.h"
#include "conformance/widget_view.h"
#include "headless/escape.h"
#include "headless/script_parser.h"
#include "native.h"

namespace fltktest {
namespace {

struct Screen {
  uitest::Driver::Next next;
  uitest::Driver::Print print;
  int boxes = 0;             // message boxes up
  std::string boxCaption;    // of the innermost one
  std::vector<HWND> acting;  // dialogs a step is being performed on, innermost last
};
Screen g_screen;

// The FLTK backend with the transcript's message boxes and dialog ends.
QvBackend g_backend;

Fl_Window *WindowOf(HWND hwnd) {
  qvfltk::Native *n = qvfltk::FindNative(hwnd);
  return n ? n->window : nullptr;
}

Fl_Widget *WidgetOf(HWND dialog, int id) {
  qvfltk::Native *n = qvfltk::FindNative(GetDlgItem(dialog, id));
  return n && !n->window ? n->widget : nullptr;
}

int AnsweredBox(HWND owner, const char *text, const char *caption, UINT type) {
  std::string title = caption ? caption : "";
  g_screen.print("box " + QvQuote(title) + " " + QvQuote(text ? text : ""));
  std::string outer = g_screen.boxCaption;
  ++g_screen.boxes;
  g_screen.boxCaption = title;
  int answer = QvFltkBackend()->message_box(owner, text, caption, type);
  --g_screen.boxes;
  g_screen.boxCaption = outer;
  return answer;
}

void DialogEnded(int id, INT_PTR result) {
  g_screen.print("end " + std::to_string(id) + " " +
                 std::to_string(static_cast<long long>(result)));
}

// Enter on the box once it is up: its default button, as the headless
// backend answers.
bool AnswerBox() {
  Fl_Window *box = Fl::modal();
  if (!box || !box->label() || g_screen.boxCaption != box->label()) return false;
  Key(box, FL_Enter, "\r");
  return true;
}

// The steps have run out: the close box, and when that does not end the
// dialog, give up on it.
void CloseForGood(HWND dialog) {
  if (Fl_Window *window = WindowOf(dialog)) CloseBox(window);
  if (QvModalEnded(dialog)) return;
  QvWindowInfo info;
  QvGetWindowInfo(dialog, &info);
  g_screen.print("abandoned " + std::to_string(info.templateId));
  EndDialog(dialog, -1);
}

void Tick(void *);

// A short delay rather than none: FLTK runs a timeout that is already due
// within the same wait, so a step would follow the last one without the
// modal loop's round in between.
void Arm(double delay = 0.001) {
  if (!Fl::has_timeout(Tick)) Fl::add_timeout(delay, Tick);
}

// Runs from the innermost event loop, whichever it is.
void Tick(void *) {
  if (g_screen.boxes) {
    if (!AnswerBox()) Arm(0.01);  // not up yet
    return;
  }
  // An ended dialog's loop is about to return, and inside a step's own
  // event handling (a dropped-down list) no step is due: the Tick that
  // performs the step arms the next one when it is done.
  HWND active = QvActiveModal();
  if (!active || QvModalEnded(active)) return;
  if (!g_screen.acting.empty() && g_screen.acting.back() == active) return;
  Arm();  // a step may open a nested dialog whose loop needs the next one
  if (!g_screen.next(active)) CloseForGood(active);
  Arm();
}

// The key that types one character. A control character is its Ctrl
// chord (Ctrl+I types "\t"), as a keyboard makes it; a printable one is
// the key of that character.
void TypeCharacter(Fl_Window *window, const std::string &ch) {
  unsigned char lead = static_cast<unsigned char>(ch[0]);
  if (lead < 0x20) {
    Key(window, tolower(lead + 0x40), ch.c_str(), FL_CTRL);
    return;
  }
  int length = 0;
  Key(window, static_cast<int>(fl_utf8decode(ch.c_str(), ch.c_str() + ch.size(), &length)),
      ch.c_str());
}

// One key per UTF-8 character, as long as the edit is there and has the
// focus.
void TypeInto(HWND dialog, int id, const std::string &text) {
  Fl_Window *window = WindowOf(dialog);
  if (text.empty()) {
    Key(window, FL_BackSpace);
    return;
  }
  for (size_t i = 0; i < text.size();) {
    Fl_Widget *edit = WidgetOf(dialog, id);
    if (QvModalEnded(dialog) || !edit || Fl::focus() != edit) return;
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    TypeCharacter(window, text.substr(i, n));
    i += n;
  }
}

// Click into the edit, select all, then type or paste.
bool EnterText(HWND dialog, const QvScriptCommand &c) {
  auto *edit = dynamic_cast<Fl_Input *>(WidgetOf(dialog, c.ids[0]));
  if (!edit) return false;
  Click(edit);
  if (Fl::focus() != edit) return true;  // a disabled edit: nothing to type into
  Fl_Window *window = WindowOf(dialog);
  Key(window, 'a', "\x01", FL_CTRL);
  if (c.op == QvScriptOp::Type)
    TypeInto(dialog, c.ids[0], c.text);
  else
    Paste(window, c.text.c_str());
  return true;
}

bool Choose(HWND dialog, const QvScriptCommand &c) {
  auto *choice = dynamic_cast<Fl_Choice *>(WidgetOf(dialog, c.ids[0]));
  int index = choice ? EntryShowing(choice, c.text) : -1;
  if (index < 0) return false;
  Pick(choice, index);
  return true;
}

bool Focus(HWND dialog, int id) {
  Fl_Widget *w = WidgetOf(dialog, id);
  if (dynamic_cast<Fl_Input *>(w)) {
    Click(w);
  } else if (auto *choice = dynamic_cast<Fl_Choice *>(w)) {
    DropDownAndEscape(choice);
  } else if (dynamic_cast<Fl_Button *>(w)) {
    w->take_focus();
  } else {
    return false;  // no widget, or one that never takes the focus
  }
  return true;
}

bool Show(HWND dialog, const QvScriptCommand &c) {
  bool all = true;
  std::vector<HWND> shown;
  if (c.op == QvScriptOp::ShowAll) {
    for (HWND control : QvGetChildren(dialog))
      if (GetDlgCtrlID(control) != -1) shown.push_back(control);
  } else {
    for (int id : c.ids) {
      HWND control = GetDlgItem(dialog, id);
      if (control)
        shown.push_back(control);
      else
        all = false;
    }
  }
  for (HWND control : shown) g_screen.print(ShownLine(control));
  return all;
}

// A step's performer for the duration of its input.
struct Acting {
  explicit Acting(HWND dialog) { g_screen.acting.push_back(dialog); }
  ~Acting() { g_screen.acting.pop_back(); }
};

}  // namespace

bool ScreenDriver::Install(Next next, Print print) {
  g_screen = Screen();
  g_screen.next = std::move(next);
  g_screen.print = std::move(print);
  g_backend = *QvFltkBackend();
  g_backend.message_box = AnsweredBox;
  g_backend.dialog_ended = DialogEnded;
  if (!QvInstallBackend(&g_backend)) return false;
  Arm();
  return true;
}

void ScreenDriver::Uninstall() {
  Fl::remove_timeout(Tick);
  g_screen = Screen();
  QvInstallBackend(QvFltkBackend());
}

bool ScreenDriver::Perform(const char *line, int, HWND active) {
  QvScriptCommand c;
  std::string why;
  Fl_Window *window = WindowOf(active);
  if (!QvParseScriptLine(line, &c, &why) || !window) return false;
  Acting acting(active);
  switch (c.op) {
    case QvScriptOp::Nothing:
      return true;
    case QvScriptOp::Click: {
      Fl_Widget *w = WidgetOf(active, c.ids[0]);
      if (!dynamic_cast<Fl_Button *>(w)) return false;
      Click(w);
      return true;
    }
    case QvScriptOp::Type:
    case QvScriptOp::Paste:
      return EnterText(active, c);
    case QvScriptOp::Choose:
      return Choose(active, c);
    case QvScriptOp::Focus:
      return Focus(active, c.ids[0]);
    case QvScriptOp::KeyEnter:
      Key(window, FL_Enter, "\r");
      return true;
    case QvScriptOp::KeyEscape:
      Key(window, FL_Escape, "\x1b");
      return true;
    case QvScriptOp::Close:
      CloseBox(window);
      return true;
    case QvScriptOp::Show:
    case QvScriptOp::ShowAll:
      return Show(active, c);
  }
  return false;
}

void ScreenDriver::CheckShown(HWND active, const std::string &where) {
  for (HWND control : QvGetChildren(active)) ExpectMirrored(control, where);
}

}  // namespace fltktest
