/*
 * Connects the conformance runner to the headless backend: Install passes it the runner's hooks,
 * and Perform parses and runs one script line.
 */
#include "support/headless_driver.h"

#include "backend.h"
#include "headless/headless_backend.h"
#include "headless/script_driver.h"
#include "headless/script_parser.h"

namespace uitest {

bool HeadlessDriver::Install(Next next, Print print) {
  // Copied before `print` is moved away below, because Perform prints through it too.
  print_ = print;
  QvHeadlessIo io;
  io.next = std::move(next);
  io.print = std::move(print);
  QvHeadlessConfigure(io);
  return QvInstallBackend(QvHeadlessBackend());
}

void HeadlessDriver::Uninstall() {
  // The runner's hooks die with the run.
  QvHeadlessConfigure(QvHeadlessIo{});
  print_ = nullptr;
}

bool HeadlessDriver::Perform(const char *line, int number, HWND active) {
  QvScriptCommand command;
  std::string why;
  if (!QvParseScriptLine(line, &command, &why)) {
    print_("error " + std::to_string(number) + ": " + why);
    // Still true: the refusal stands in the transcript.
    return true;
  }
  QvRunScriptCommand(command, number, active, print_);
  return true;
}

}  // namespace uitest
