// The conformance cases headless: the headless backend's modal loops take
// each step from the runner, and a script line acts exactly as it does for
// a program run with QV_UI_SCRIPT (the script driver, numbered by step).
#pragma once

#include "support/conformance.h"

namespace uitest {

class HeadlessDriver : public Driver {
 public:
  const char *Name() const override { return "headless"; }
  bool Install(Next next, Print print) override;
  void Uninstall() override;
  // Every line acts or is refused with its `error` line: never false.
  bool Perform(const char *line, int number, HWND active) override;
  bool ReportsRefusals() const override { return true; }
  void CheckShown(HWND, const std::string &) override {}

 private:
  Print print_;
};

}  // namespace uitest
