/*
 * Plays one case's steps against real FLTK widgets and compares the messages and control states
 * that result with the case's lists. RunOnScreen resets the shared g_run, installs the backend,
 * arms Tick and then blocks in the dialog's modal loop. From inside that loop Tick performs one
 * step at a time, while RecordingProc appends what the dialog receives to g_run.notes. Tick checks
 * a step that leaves the dialog open and arms itself again; a step that ends the dialog is left
 * for RunOnScreen to check after the loop has returned.
 */
#include "screen_run.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>

#include <string>
#include <vector>

#include "backend.h"
#include "conformance/fake_events.h"
#include "headless/script_parser.h"
#include "input.h"
#include "native.h"

namespace fltktest {
namespace {

using uitest::Describe;
using uitest::DialogCase;
using uitest::Note;

// State shared by RunOnScreen, Tick and the dialog procedure, which has no other way to reach the
// case. `next` moves on before its step is performed, so a pending step is number next - 1.
struct Run {
  const DialogCase *c = nullptr;
  std::vector<Note> notes;
  HWND dialog = nullptr;
  size_t next = 0;       // the step to perform next
  bool pending = false;  // a performed step not checked yet (it ended the dialog)
  bool started = false;  // the messages before the first step checked
};
Run g_run;

// Notes are taken before the case's own handler runs, so a message is on record even when that
// handler ends the dialog.
INT_PTR CALLBACK RecordingProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_run.dialog = dialog;
      g_run.notes.push_back(uitest::Msg(msg));
      break;
    case WM_COMMAND:
      g_run.notes.push_back(uitest::Cmd(LOWORD(wp), HIWORD(wp)));
      break;
    case WM_ENABLE:
      g_run.notes.push_back(Note{msg, 0, static_cast<int>(wp)});
      break;
    case WM_CLOSE:
    case WM_DESTROY:
      g_run.notes.push_back(uitest::Msg(msg));
      break;
  }
  INT_PTR result = 0;
  // A handler that returns true replaces the defaults below, including the TRUE for WM_INITDIALOG
  // and the EndDialog for IDOK and IDCANCEL.
  if (g_run.c->react && g_run.c->react(dialog, msg, wp, lp, &result)) return result;
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

Fl_Widget *WidgetOf(int id) {
  qvfltk::Native *n = qvfltk::FindNative(GetDlgItem(g_run.dialog, id));
  return n ? n->widget : nullptr;
}

Fl_Window *DialogWindow() {
  qvfltk::Native *n = qvfltk::FindNative(g_run.dialog);
  return n ? n->window : nullptr;
}

std::string StepName(size_t i) {
  const uitest::Step &s = g_run.c->steps[i];
  return std::string(g_run.c->name) + " step " + std::to_string(i + 1) + " (" +
         (s.action ? s.action : "program call") + ")";
}

// The widget shows what the core holds.
void ExpectMirrored(HWND control, const std::string &where) {
  QvWindowInfo info;
  qvfltk::Native *n = qvfltk::FindNative(control);
  // A control without a widget is passed over, not reported as a failure.
  if (!QvGetWindowInfo(control, &info) || !n || !n->widget) return;
  Fl_Widget *w = n->widget;
  std::string what = where + ": widget of control " + std::to_string(info.id);
  EXPECT_EQ(w->active() != 0, info.enabled) << what;
  EXPECT_EQ(w->visible() != 0, info.visible) << what;
  switch (info.kind) {
    case QvKindEdit:
      EXPECT_EQ(static_cast<Fl_Input *>(w)->value(), info.text) << what;
      break;
    case QvKindComboBox:
      EXPECT_EQ(static_cast<Fl_Choice *>(w)->value(), info.selection) << what;
      break;
    case QvKindButton:
      if ((info.style & BS_TYPEMASK) != BS_GROUPBOX) {
        EXPECT_EQ(static_cast<Fl_Button *>(w)->value(), info.check ? 1 : 0) << what;
      }
      break;
    default:
      break;
  }
}

// With the dialog gone only the messages can be compared, as there are no controls left to query.
// In an expectation, null text or a negative enabled or checked value means that property is not
// compared.
void CheckStep(size_t i, bool dialogAlive) {
  const uitest::Step &s = g_run.c->steps[i];
  std::string where = StepName(i);
  EXPECT_EQ(Describe(g_run.notes), Describe(s.notes)) << where;
  if (!dialogAlive) return;
  for (const uitest::Expect &e : s.after) {
    QvWindowInfo info;
    // A failure here leaves CheckStep only: the remaining expectations and the widget comparison
    // are skipped, but Tick goes on with the next step.
    ASSERT_TRUE(QvGetWindowInfo(GetDlgItem(g_run.dialog, e.id), &info)) << where << ": " << e.id;
    if (e.text) {
      EXPECT_EQ(info.text, e.text) << where << ": text of " << e.id;
    }
    if (e.enabled >= 0) {
      EXPECT_EQ(info.enabled ? 1 : 0, e.enabled) << where << ": enabled " << e.id;
    }
    if (e.checked >= 0) {
      EXPECT_EQ(info.check, e.checked) << where << ": checked " << e.id;
    }
  }
  for (HWND control : QvGetChildren(g_run.dialog)) ExpectMirrored(control, where);
}

// Tab until `id` has the focus (at most once round the dialog).
void TabTo(int id) {
  HWND target = GetDlgItem(g_run.dialog, id);
  // Sends no key when the focus is already there. With 3 child controls it gives up after 4 Tabs,
  // so an unreachable target cannot loop forever.
  for (size_t i = 0; i <= QvGetChildren(g_run.dialog).size() && GetFocus() != target; ++i)
    Key(DialogWindow(), FL_Tab);
}

// One key per UTF-8 character; a lead byte carries its continuation bytes.
void TypeText(const std::string &text) {
  if (text.empty()) {
    Key(DialogWindow(), FL_BackSpace);
    return;
  }
  for (size_t i = 0; i < text.size();) {
    // For the bytes C3 A9, n grows to 2 because A9 & C0 is 80, and both bytes go out as one key.
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    std::string ch = text.substr(i, n);
    // An ASCII character is its own key code; for a longer sequence the key is 0xffff and the
    // character travels in the text argument.
    Key(DialogWindow(), static_cast<unsigned char>(ch[0]) < 0x80 ? ch[0] : 0xffff, ch.c_str());
    i += n;
  }
}

// Carries out one step, either a direct call or a script line. A missing widget or list entry
// gives no input and no failure here; it can show only in the checks that follow.
void Perform(const uitest::Step &s) {
  if (s.program) {
    s.program(g_run.dialog);
    // Posted messages are delivered now, so that their notes are in before CheckStep compares
    // them.
    QvDispatchPosted();
    return;
  }
  QvScriptCommand command;
  std::string why;
  ASSERT_TRUE(QvParseScriptLine(s.action, &command, &why)) << s.action << ": " << why;
  Fl_Widget *w = command.ids.empty() ? nullptr : WidgetOf(command.ids[0]);
  switch (command.op) {
    case QvScriptOp::Click:
      if (w) Click(w);
      break;
    case QvScriptOp::Type:
    case QvScriptOp::Paste:
      if (!w) break;
      Click(w);
      // Selects the old text, so that what is typed or pasted replaces it; with empty text the
      // BackSpace from TypeText deletes the selection.
      Key(DialogWindow(), 'a', "\x01", FL_CTRL);
      if (command.op == QvScriptOp::Type)
        TypeText(command.text);
      else
        Paste(DialogWindow(), command.text.c_str());
      break;
    case QvScriptOp::Choose: {
      int index = QvFindComboEntry(GetDlgItem(g_run.dialog, command.ids[0]), command.text.c_str());
      if (w && index >= 0) Pick(static_cast<Fl_Choice *>(w), index);
      break;
    }
    case QvScriptOp::Focus:
      TabTo(command.ids[0]);
      break;
    case QvScriptOp::KeyEnter:
      Key(DialogWindow(), FL_Enter, "\r");
      break;
    case QvScriptOp::KeyEscape:
      Key(DialogWindow(), FL_Escape, "\x1b");
      break;
    case QvScriptOp::Close:
      CloseBox(DialogWindow());
      break;
    default:
      ADD_FAILURE() << "no screen action for: " << s.action;
  }
}

void Tick(void *) {
  if (!g_run.dialog || QvModalEnded(g_run.dialog)) return;
  if (!g_run.started) {
    // Compared once and before the first clear, as the notes still hold what arrived while the
    // dialog was starting.
    EXPECT_EQ(Describe(g_run.notes), Describe(g_run.c->start)) << g_run.c->name << " at the start";
    g_run.started = true;
  }
  if (g_run.next == g_run.c->steps.size()) {
    // Out of steps: close as the close box does; without one, give up.
    CloseBox(DialogWindow());
    // Without this a dialog that refuses to close would keep its modal loop, and the test,
    // running.
    if (!QvModalEnded(g_run.dialog)) EndDialog(g_run.dialog, -1);
    return;
  }
  // Each step starts with no notes, so the comparison sees only the messages it caused.
  g_run.notes.clear();
  size_t i = g_run.next++;
  Perform(g_run.c->steps[i]);
  if (QvModalEnded(g_run.dialog)) {
    g_run.pending = true;  // its last messages come as the dialog goes
    return;
  }
  CheckStep(i, true);
  // Armed only after the check, so one step is finished before the next begins.
  Fl::add_timeout(0.0, Tick);
}

}  // namespace

// The case is kept by pointer in g_run, so it must outlive the call.
void RunOnScreen(const DialogCase &c) {
  g_run = Run();
  g_run.c = &c;
  ASSERT_TRUE(QvInstallBackend(QvFltkBackend()));
  Fl::add_timeout(0.0, Tick);
  INT_PTR result = QvDialogBoxTemplate(c.dialog, nullptr, RecordingProc, 0x5EED);
  // Drops a Tick still waiting when the dialog ended early; it would otherwise fire during a later
  // run.
  Fl::remove_timeout(Tick);
  if (!g_run.started) {  // ended before it was shown
    EXPECT_EQ(Describe(g_run.notes), Describe(c.start)) << c.name << " at the start";
  }
  // By now the dialog's last messages have been recorded, so the step that ended it can be
  // compared in full.
  if (g_run.pending) CheckStep(g_run.next - 1, false);
  EXPECT_EQ(g_run.next, c.steps.size()) << c.name << ": steps left when the dialog ended";
  EXPECT_EQ(result, c.result) << c.name;
  EXPECT_FALSE(IsWindow(g_run.dialog)) << c.name << ": dialog left behind";
}

}  // namespace fltktest
