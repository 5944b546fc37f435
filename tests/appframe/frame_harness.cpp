/*
 * Window creation, message boxes and dialog ends are appended to g_harness, and each modal loop
 * takes one action from the front of its queue. An action may queue another before it opens a
 * nested dialog, so the record also drives the order of a test. ResetFrameHarness has to run
 * before a test queues anything, because it replaces the whole record.
 */
#include "frame_harness.h"

#include <gtest/gtest.h>

#include "app_frame.h"
#include "frame_test_ids.h"
#include "backend.h"
#include "input.h"

FrameHarness g_harness;

const WORD g_wMainDialogId = IDD_FRAME_TEST;

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      g_harness.mainInitParam = lParam;
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, kMainDialogResult);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

namespace {

bool Open(std::string *) {
  return true;
}

void WindowCreated(HWND window) {
  QvWindowInfo info;
  // Dialogs, controls and child windows are left out, so a test can expect exactly one entry.
  if (QvGetWindowInfo(window, &info) && info.kind == QvKindPlain && info.parent == NULL)
    g_harness.topLevelWindows.push_back(window);
}

void Ignore(HWND) {}
void IgnoreChange(HWND, unsigned) {}
void IgnoreFocus(HWND, HWND) {}

void RunModal(HWND dialog) {
  if (g_harness.actions.empty()) {
    ADD_FAILURE() << "a dialog opened that the test did not expect";
  } else {
    // The action leaves the queue before it runs, so a dialog opened inside it finds its own
    // action at the front.
    std::function<void(HWND)> action = std::move(g_harness.actions.front());
    g_harness.actions.pop_front();
    action(dialog);
  }
  if (!QvModalEnded(dialog)) {
    ADD_FAILURE() << "the test left a dialog open";
    // Ending the dialog here lets the caller go on after the failure.
    EndDialog(dialog, -1);
  }
}

int MessageBoxShown(HWND, const char *text, const char *, UINT) {
  g_harness.boxes.push_back(text);
  return IDOK;
}

void DialogEnded(int templateId, INT_PTR result) {
  g_harness.endedDialogs.emplace_back(templateId, result);
}

bool Wait() {
  return false;
}

const QvBackend kRecordingBackend = {
    "recording", Open,     WindowCreated,   Ignore,      IgnoreChange,
    IgnoreFocus, RunModal, MessageBoxShown, DialogEnded, Wait,
};

}  // namespace

void ResetFrameHarness() {
  static bool installed = QvInstallBackend(&kRecordingBackend);
  ASSERT_TRUE(installed);
  g_harness = FrameHarness();
}
