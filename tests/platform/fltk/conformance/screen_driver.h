// The conformance tables on a screen: the FLTK backend with real widgets,
// each script line performed as the input a user gives the window
// (fake_events.h), from inside the backend's own modal loops.
//
//   click ID         press and release on a button, check box or radio button
//   type ID TEXT     click into the edit, Ctrl+A, then one key per character
//                    (empty TEXT: BackSpace); no keys when the click did not
//                    give the edit the focus (a disabled edit)
//   paste ID TEXT    the same, then one paste
//   choose ID TEXT   drop the list down, arrow keys to the entry showing
//                    TEXT, Enter
//   focus ID         a click into an edit; a press on a combo box whose list
//                    is then dismissed with Escape; a button takes FLTK's
//                    keyboard focus as Tab would give it (a click would
//                    press it)
//   key enter | key escape | close (the window manager's close request)
//   show ...         ctl lines read from the widgets: what the user sees
//
// A line naming no widget, a widget of another kind (a static, or an edit
// for click) or an entry the list does not show has nothing to do on the
// screen. Message boxes are answered with Enter. After each step every
// widget must show its control's state (text, mark, selection, enabled,
// visible).
#pragma once

#include "support/conformance.h"

namespace fltktest {

class ScreenDriver : public uitest::Driver {
 public:
  const char *Name() const override { return "fltk"; }
  bool Install(Next next, Print print) override;
  void Uninstall() override;
  bool Perform(const char *line, int number, HWND active) override;
  // A refused action is the widget not reacting: nothing says why.
  bool ReportsRefusals() const override { return false; }
  void CheckShown(HWND active, const std::string &where) override;
};

}  // namespace fltktest
