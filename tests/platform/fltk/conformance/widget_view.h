// What the widgets show, read back for the conformance runs: the entries of
// a drop-down list, a `show` line, and the check that a widget shows its
// control's state in the core.
#pragma once

#include <windows.h>

#include <FL/Fl_Choice.H>

#include <string>

namespace fltktest {

// The index of the first entry of `choice` that shows exactly `text`, or -1.
int EntryShowing(const Fl_Choice *choice, const std::string &text);

// `ctl ID "TEXT" enabled=0|1 checked=0|1` as the widget of `control` shows
// it: the edit's text, the list's picked entry, else the label; active or
// not; the button's mark.
std::string ShownLine(HWND control);

// Reports through GoogleTest where the widget of `control` differs from the
// core: enabled, visible, and the text, selection or mark of its kind.
void ExpectMirrored(HWND control, const std::string &where);

}  // namespace fltktest
