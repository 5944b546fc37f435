// The OLE property frame as the stand-in builds it: one modal dialog from an
// in-memory template (run by the window manager's QvDialogBoxTemplate), with
// the pages' lines as static texts, one under the other, and an OK button.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "resource_table.h"

// The frame's dialog id: the script driver prints "end 32000 1" when OK ends it.
const int kQvPropertyFrameDialogId = 32000;
// The static texts count up from here, one per line, in page order.
const int kQvPropertyFrameFirstTextId = 100;

// The template and the storage its strings point into.
struct QvPropertyFrameTemplate {
  std::string caption;
  std::vector<std::string> lines;
  std::vector<QvControlTemplate> controls;
  QvDialogTemplate dialog;
};

// Lays out a frame; `caption` is the frame's title bar text.
void QvBuildPropertyFrame(const std::string &caption, const std::vector<std::string> &lines,
                          QvPropertyFrameTemplate *frame);

// The frame's dialog procedure: OK (or Cancel, as Escape gives) ends it with
// that id.
INT_PTR CALLBACK QvPropertyFrameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
