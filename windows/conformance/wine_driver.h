// The conformance tables on real Win32 (Wine's user32 under the Wine runs):
// every script line is carried out by the Wine script driver's own actions
// (windows/scriptdriver/actions.cpp), in the test's thread. A modal loop
// that waits for the user says so with WM_ENTERIDLE to its owner; that is
// where the next step runs. A message box is read and answered with Enter
// once its loop has shown it.
//
// Approximation: a case's own dialog gets a hidden owner window (Win32
// sends WM_ENTERIDLE to the owner only), where the stand-in runs it
// unowned.
#pragma once

#include "support/conformance.h"

namespace uitest {

class WineDriver : public Driver {
 public:
  const char *Name() const override { return "wine"; }
  bool Install(Next next, Print print) override;
  void Uninstall() override;
  bool Perform(const char *line, int number, HWND active) override;
  bool ReportsRefusals() const override { return true; }
  void CheckShown(HWND, const std::string &) override {}
};

// Runs a dialog from `dialog` modally under the installed driver (a case's
// own dialog with the driver's owner), and prints `end ID RESULT` when it
// has ended.
INT_PTR RunModalTemplate(const DLGTEMPLATE *dialog, int id, HWND owner, DLGPROC proc,
                         LPARAM param);

}  // namespace uitest
