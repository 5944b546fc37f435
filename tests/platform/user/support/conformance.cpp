/*
 * Runs a table case against a backend and compares what the dialog procedure received with what
 * the table lists. RunDialogCase decides whether the case counts, is skipped or must mismatch;
 * RunCase then starts the modal dialog and gives the driver a callback that a waiting loop calls
 * for the next step. The callback first checks the step before, then clears the notes and performs
 * the new one. RecordingDialogProc and the callback meet in the single g_recording, so cases have
 * to run one after another.
 */
#include "support/conformance.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <sstream>

#include "support/dialog_calls.h"

namespace uitest {
namespace {

// `notes` covers one step at a time, since it is cleared before each step runs; messages of nested
// dialogs go into the same list.
struct Recording {
  std::vector<Note> notes;
  Reaction react = nullptr;
  HWND dialog = nullptr;  // the latest WM_INITDIALOG's
  HWND first = nullptr;   // the run's own dialog (nested ones come later)
};
Recording g_recording;

// Describe prints this name for the comparison, so a message newly recorded by RecordingDialogProc
// needs a name here: two unnamed ones would both read `message` and compare equal.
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

// A failed ASSERT leaves only this function, so the step's other controls are still checked.
void CheckState(HWND dialog, const Expect &e, const std::string &where) {
  HWND control = GetDlgItem(dialog, e.id);
  ASSERT_NE(control, nullptr) << where << ": no control " << e.id;
  ControlState info;
  ASSERT_TRUE(ReadControl(control, &info));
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
  return "step " + std::to_string(i + 1) + " (" + (s.action ? s.action : "program call") + ")";
}

// `active` is NULL when the step ended the dialog: it owns every message up
// to the end (the focus leaving, WM_DESTROY) and has no state left to see.
void CheckStep(const DialogCase &c, size_t i, HWND active, Driver &driver) {
  const Step &s = c.steps[i];
  std::string where = StepName(c, i);
  EXPECT_EQ(Describe(g_recording.notes), Describe(s.notes)) << where;
  if (!active || !IsWindow(active)) return;
  for (const Expect &e : s.after) CheckState(active, e, where);
  driver.CheckShown(active, where);
}

bool IsErrorLine(const std::string &line) {
  return line.compare(0, 6, "error ") == 0;
}

std::string Joined(const std::vector<std::string> &lines, bool withErrors) {
  std::string out;
  for (const std::string &l : lines)
    if (withErrors || !IsErrorLine(l)) out += l + "\n";
  return out;
}

// A line the backend's user had nothing to do with must be one the script
// driver refuses too.
void CheckNotPerformed(const DialogCase &c, const std::vector<int> &lines) {
  for (int line : lines) {
    // The colon belongs to the prefix: without it step 1 would also be matched by `error 12: ...`.
    std::string prefix = "error " + std::to_string(line) + ":";
    bool refused = std::any_of(c.transcript.begin(), c.transcript.end(), [&](const std::string &l) {
      return l.compare(0, prefix.size(), prefix) == 0;
    });
    EXPECT_TRUE(refused) << "step " << line << " (" << c.steps[static_cast<size_t>(line - 1)].action
                         << ") could not be performed, but the table expects no error for it";
  }
}

}  // namespace

bool operator==(const Note &a, const Note &b) {
  return a.msg == b.msg && a.id == b.id && a.code == b.code;
}

// The checks compare and print this text, not the notes themselves: Update(1001) becomes
// `WM_COMMAND(1001, 0x400)` and a space.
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
  return g_recording.notes;
}
HWND CurrentDialog() {
  return g_recording.dialog;
}
void SetReaction(Reaction react) {
  g_recording.react = react;
}

// Records before it reacts, so a message comes ahead of the ones its own reaction causes, such as
// the WM_DESTROY of a DestroyWindow call.
INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      g_recording.dialog = dialog;
      // Kept from the outermost dialog: `dialog` moves on to a nested one, while RunCase needs
      // this handle for its final check.
      if (!g_recording.first) g_recording.first = dialog;
      g_recording.notes.push_back(Msg(msg));
      break;
    case WM_COMMAND:
      g_recording.notes.push_back(Cmd(LOWORD(wp), HIWORD(wp)));
      break;
    case WM_ENABLE:
      g_recording.notes.push_back(Note{msg, 0, static_cast<int>(wp)});
      break;
    case WM_CLOSE:
    case WM_DESTROY:
      g_recording.notes.push_back(Msg(msg));
      break;
  }
  INT_PTR result = 0;
  if (g_recording.react && g_recording.react(dialog, msg, wp, lp, &result)) return result;
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

namespace {

void RunCase(const DialogCase &c, Driver &driver) {
  g_recording = Recording();
  g_recording.react = c.react;
  std::vector<std::string> transcript;
  std::vector<int> notPerformed;
  size_t next = 0, verified = 0;
  bool startChecked = false;
  auto nextStep = [&](HWND active) {
    if (!startChecked) {
      EXPECT_EQ(Describe(g_recording.notes), Describe(c.start)) << "before the first step";
      startChecked = true;
    }
    // A step is checked only when a loop asks for the next one, or after the dialog has returned.
    // With a first click that opens a nested dialog, `next` is 1 and `verified` 0 while Perform is
    // still running, and this check sees the nested dialog as `active`.
    if (verified < next) CheckStep(c, verified++, active, driver);
    // Repeated calls keep returning false, so every loop still open, inner and outer, is told that
    // the input has ended.
    if (next == c.steps.size()) return false;
    g_recording.notes.clear();
    // Counted before it runs: a step may open a nested modal loop that
    // asks for the next steps from inside this one.
    size_t index = next++;
    const Step &s = c.steps[index];
    int line = static_cast<int>(index + 1);
    if (s.program) {
      s.program(active);
      SettleProgramCall();
    } else if (!driver.Perform(s.action, line, active)) {
      notPerformed.push_back(line);
    }
    return true;
  };
  auto print = [&](const std::string &line) { transcript.push_back(line); };
  ASSERT_TRUE(driver.Install(nextStep, print));
  INT_PTR result = RunTemplateDialog(c.dialog, nullptr, RecordingDialogProc, kCaseParam);
  driver.Uninstall();
  if (!startChecked) {
    EXPECT_EQ(Describe(g_recording.notes), Describe(c.start)) << "ended before any step";
  }
  // The step that ended the dialog had no further request to check it, so it is checked here.
  if (verified < next) CheckStep(c, verified++, nullptr, driver);
  EXPECT_EQ(next, c.steps.size()) << "steps left when the dialog ended";
  EXPECT_EQ(result, c.result);
  bool errors = driver.ReportsRefusals();
  // The recorded side is never filtered; only the table's error lines are dropped, for a driver
  // that does not report refusals.
  EXPECT_EQ(Joined(transcript, true), Joined(c.transcript, errors)) << "transcript";
  CheckNotPerformed(c, notPerformed);
  g_recording.react = nullptr;
  EXPECT_TRUE(LeftNothingBehind(g_recording.first)) << "dialog left behind";
}

}  // namespace

void RunDialogCase(const DialogCase &c, Driver &driver) {
  SCOPED_TRACE(std::string(driver.Name()) + ": " + c.name);
  if (c.only.backend && strcmp(c.only.backend, driver.Name()) != 0)
    GTEST_SKIP() << "only for " << c.only.backend << ": " << c.only.why;
  if (!c.todo.backend || strcmp(c.todo.backend, driver.Name()) != 0) {
    RunCase(c, driver);
    return;
  }
  ::testing::TestPartResultArray mismatches;
  {
    ::testing::ScopedFakeTestPartResultReporter quiet(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &mismatches);
    RunCase(c, driver);
  }
  if (mismatches.size() == 0) {
    // The reporter's scope has closed by now; inside it this failure would be collected with the
    // others and not counted.
    ADD_FAILURE() << "marked as differing on " << driver.Name() << " (" << c.todo.why
                  << ") but it passes: remove the mark";
    return;
  }
  printf("todo %s: %s (%d mismatches, the first: %s)\n", driver.Name(), c.todo.why,
         mismatches.size(), mismatches.GetTestPartResult(0).message());
}

}  // namespace uitest
