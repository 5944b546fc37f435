// In-process harness for the frame: a recording backend for the window
// manager whose modal loops run the test's actions, one per dialog in the
// order the dialogs open, and the main dialog procedure the frame expects
// from its program.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

struct FrameHarness {
  std::deque<std::function<void(HWND)>> actions;  // runs inside each dialog's modal loop
  std::vector<HWND> topLevelWindows;              // plain (non-dialog) windows created
  std::vector<std::pair<int, INT_PTR>> endedDialogs;
  std::vector<std::string> boxes;
  LPARAM mainInitParam = -1;
};

extern FrameHarness g_harness;

// Installs the recording backend (once) and clears the record.
void ResetFrameHarness();

// What the test main dialog ends with, so that tests see the frame ignores it.
const INT_PTR kMainDialogResult = 7;
