// Top-level windows: dialogs and windows of the program's classes, each an
// Fl_Double_Window that is mapped only while the core says it is visible
// (the hidden main window never is).
//
// A dialog takes the keys the dialog manager handles: Enter and Escape go
// to the core as QvUserKey, Tab moves among the tab stops, and the arrow
// keys do nothing (Windows' arrow navigation inside a group is left out).
// The close box reports QvUserClose; without WS_SYSMENU the core refuses
// it and the window stays, and window managers are asked (Motif hints) not
// to offer a close box at all. Windows keep their size.
#pragma once

#include <windows.h>

#include <FL/Fl_Double_Window.H>

#include "backend.h"
#include "layout.h"

namespace qvfltk {

class TopWindow : public Fl_Double_Window {
 public:
  TopWindow(int w, int h, bool dialog);
  int handle(int event) override;

 private:
  bool dialog_;
};

// Builds the window of a top-level HWND (hidden).
void CreateTopLevel(HWND hwnd, const QvWindowInfo &info);

// Where a dialog of client size w x h goes on first showing: DS_CENTER
// centres it on its owner's window (on the screen when the owner is not
// mapped); otherwise the template position counts from the owner's client
// area (from the screen without a mapped owner or with DS_ABSALIGN). It is
// then moved onto the screen's work area with its frame (WS_CAPTION: FLTK's
// minimal frame; none without a caption).
Box PlaceDialog(uint32_t style, const RECT &dialogUnits, BaseUnits base, const Box *owner,
                const Box &screen, const Box &workArea);

// The screen box of a mapped top-level window of ours, false when none.
bool WindowBox(HWND hwnd, Box *box);

}  // namespace qvfltk
