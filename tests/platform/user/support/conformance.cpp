#include "support/conformance.h"

#include <gtest/gtest.h>

#include <sstream>

#include "backend.h"
#include "headless/headless_backend.h"
#include "headless/script_driver.h"
#include "headless/script_parser.h"

namespace uitest {
namespace {

struct Run {
  std::vector<Note> notes;
  Reaction react = nullptr;
  HWND dialog = nullptr;
};
Run g_run;

const char *MessageName(UINT msg) {
  switch (msg) {
    case WM_INITDIALOG:
      return "WM_INITDIALOG";
    case WM_COMMAND:
      return "WM_COMMAND";
    case WM_CLOSE:
      return "WM_CLOSE";
    case WM_DESTROY:
      return "WM_DESTROY";
    case WM_ENABLE:
      return "WM_ENABLE";
  }
  return "message";
}

void CheckState(HWND dialog, const Expect &e, const std::string &where) {
  HWND control = GetDlgItem(dialog, e.id);
  ASSERT_NE(control, nullptr) << where << ": no control " << e.id;
  QvWindowInfo info;
  ASSERT_TRUE(QvGetWindowInfo(control, &info));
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

std::string StepName(const DialogCase &c, size_t i) {
  const Step &s = c.steps[i];
  return std::string(c.name) + " step " + std::to_string(i + 1) + " (" +
         (s.action ? s.action : "program call") + ")";
}

void CheckStep(const DialogCase &c, size_t i, HWND dialog) {
  const Step &s = c.steps[i];
  std::string where = StepName(c, i);
  EXPECT_EQ(Describe(g_run.notes), Describe(s.notes)) << where;
  if (dialog && IsWindow(dialog))
    for (const Expect &e : s.after) CheckState(dialog, e, where);
}

void Perform(const Step &s, size_t index, HWND dialog, const QvHeadlessIo &io) {
  if (s.program) {
    s.program(dialog);
    QvDispatchPosted();
    return;
  }
  QvScriptCommand command;
  std::string why;
  int line = static_cast<int>(index + 1);
  if (!QvParseScriptLine(s.action, &command, &why)) {
    io.print("error " + std::to_string(line) + ": " + why);
    return;
  }
  QvRunScriptCommand(command, line, dialog, io.print);
}

}  // namespace

bool operator==(const Note &a, const Note &b) {
  return a.msg == b.msg && a.id == b.id && a.code == b.code;
}

std::string Describe(const std::vector<Note> &notes) {
  std::ostringstream out;
  for (const Note &n : notes) {
    out << MessageName(n.msg);
    if (n.msg == WM_COMMAND || n.msg == WM_ENABLE)
      out << "(" << n.id << ", 0x" << std::hex << n.code << std::dec << ")";
    out << " ";
  }
  return out.str();
}

Note Cmd(int id, int code) {
  return Note{WM_COMMAND, id, code};
}
Note Msg(UINT msg) {
  return Note{msg, 0, 0};
}

const std::vector<Note> &Recorded() {
  return g_run.notes;
}
HWND CurrentDialog() {
  return g_run.dialog;
}

INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_run.dialog = dialog;
      g_run.notes.push_back(Msg(msg));
      break;
    case WM_COMMAND:
      g_run.notes.push_back(Cmd(LOWORD(wp), HIWORD(wp)));
      break;
    case WM_ENABLE:
      g_run.notes.push_back(Note{msg, 0, static_cast<int>(wp)});
      break;
    case WM_CLOSE:
    case WM_DESTROY:
      g_run.notes.push_back(Msg(msg));
      break;
  }
  INT_PTR result = 0;
  if (g_run.react && g_run.react(dialog, msg, wp, lp, &result)) return result;
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

void RunDialogCase(const DialogCase &c) {
  g_run = Run();
  g_run.react = c.react;
  std::vector<std::string> transcript;
  size_t next = 0, verified = 0;
  bool startChecked = false;
  QvHeadlessIo io;
  io.print = [&](const std::string &line) { transcript.push_back(line); };
  io.next = [&](HWND dialog) {
    if (!startChecked) {
      EXPECT_EQ(Describe(g_run.notes), Describe(c.start)) << c.name << " before the first step";
      startChecked = true;
    }
    if (verified < next) CheckStep(c, verified++, dialog);
    if (next == c.steps.size()) return false;
    g_run.notes.clear();
    // Counted before it runs: a step may open a nested modal loop that
    // asks for the next steps from inside this one.
    size_t index = next++;
    Perform(c.steps[index], index, dialog, io);
    return true;
  };
  QvHeadlessConfigure(io);
  ASSERT_TRUE(QvInstallBackend(QvHeadlessBackend()));
  INT_PTR result = QvDialogBoxTemplate(c.dialog, nullptr, RecordingDialogProc, 0x5EED);
  if (!startChecked) {
    EXPECT_EQ(Describe(g_run.notes), Describe(c.start)) << c.name << " (ended before any step)";
  }
  // A step that ended the dialog owns every message up to the end (the
  // focus leaving, WM_DESTROY).
  if (verified < next) CheckStep(c, verified++, nullptr);
  EXPECT_EQ(next, c.steps.size()) << c.name << ": steps left when the dialog ended";
  EXPECT_EQ(result, c.result) << c.name;
  std::string got, want;
  for (const std::string &l : transcript) got += l + "\n";
  for (const std::string &l : c.transcript) want += l + "\n";
  EXPECT_EQ(got, want) << c.name << ": transcript";
  g_run.react = nullptr;
  EXPECT_TRUE(QvGetChildren(g_run.dialog).empty());
  EXPECT_FALSE(IsWindow(g_run.dialog)) << c.name << ": dialog left behind";
}

}  // namespace uitest
