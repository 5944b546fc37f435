// The script driver: user actions from a script, one line each time a modal
// loop needs input, acting on the active (innermost modal) dialog. Prints
// `ctl ID "TEXT" enabled=0|1 checked=0|1` for show, and `error LINE: why`
// for a line that cannot act (the run goes on). `show all` lists every
// control with an id in template order; id-less controls (IDC_STATIC, -1)
// are left out.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "headless/script_parser.h"

class QvScriptDriver {
 public:
  // `read_line` yields the next line without its newline, false at the end.
  QvScriptDriver(std::function<bool(std::string *line)> read_line,
                 std::function<void(const std::string &line)> print);

  // Performs the next line that holds an action (skipping blank lines and
  // comments); false when the script has run out.
  bool Next(HWND active);

 private:
  std::function<bool(std::string *)> readLine_;
  std::function<void(const std::string &)> print_;
  int lineNumber_ = 0;
};

// The control names a script may use: those the program's headers #define
// (from its compiled resources), then IDOK and IDCANCEL, the buttons every
// dialog template may name without defining them.
bool QvProgramControlName(const std::string &name, int *id);

// Carries out one parsed command on `active`, printing through `print`.
void QvRunScriptCommand(const QvScriptCommand &command, int line_number, HWND active,
                        const std::function<void(const std::string &)> &print);

// Configures the headless backend with the script in `path` ("-" for
// standard input), read lazily. False with the reason when it cannot be
// opened.
bool QvHeadlessUseScriptFile(const char *path, std::string *why);
