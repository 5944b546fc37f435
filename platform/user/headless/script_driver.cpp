/*
 * Feeds a modal loop one user action per request, taken from a text script.
 * QvHeadlessUseScriptFile opens the script and gives the headless backend a callback that leads to
 * QvScriptDriver::Next. Next reads on until a line holds an action or an error, has names resolved
 * by QvProgramControlName and passes the command to QvRunScriptCommand. The callbacks hold the
 * open file and the driver by shared_ptr, so both live as long as the callback does.
 */
#include "headless/script_driver.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "backend.h"
#include "core/resources.h"
#include "headless/escape.h"
#include "headless/headless_backend.h"
#include "input.h"

bool QvProgramControlName(const std::string &name, int *id) {
  static const struct {
    const char *name;
    int id;
  } kDialogButtons[] = {{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}};
  if (qvu::FindResourceName(name, id)) return true;
  for (const auto &button : kDialogButtons) {
    if (name == button.name) {
      *id = button.id;
      return true;
    }
  }
  return false;
}

QvScriptDriver::QvScriptDriver(std::function<bool(std::string *)> read_line,
                               std::function<void(const std::string &)> print)
    : readLine_(std::move(read_line)), print_(std::move(print)) {}

bool QvScriptDriver::Next(HWND active) {
  std::string line;
  while (readLine_(&line)) {
    // Blank and comment lines count too, so the number in an error message matches the line in the
    // script.
    ++lineNumber_;
    QvScriptCommand command;
    std::string why;
    if (!QvParseScriptLine(line, &command, &why, QvProgramControlName)) {
      print_("error " + std::to_string(lineNumber_) + ": " + why);
      // A malformed line uses up this request without any action; true only says that the script
      // has not ended.
      return true;
    }
    if (command.op == QvScriptOp::Nothing) continue;
    QvRunScriptCommand(command, lineNumber_, active, print_);
    return true;
  }
  return false;
}

namespace {

// A script file read one line at a time, as the modal loops ask.
struct ScriptFile {
  FILE *file = nullptr;
  bool ownsFile = false;
  ~ScriptFile() {
    if (ownsFile && file) fclose(file);
  }
  bool ReadLine(std::string *line) {
    if (!file) return false;
    line->clear();
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') line->push_back(static_cast<char>(c));
    // A last line without a newline is still delivered: "a\nb" yields "a", then "b", then false.
    return c == '\n' || !line->empty();
  }
};

}  // namespace

bool QvHeadlessUseScriptFile(const char *path, std::string *why) {
  auto script = std::make_shared<ScriptFile>();
  if (strcmp(path, "-") == 0) {
    script->file = stdin;
  } else {
    script->file = fopen(path, "r");
    if (!script->file) {
      *why = std::string("QV_UI_SCRIPT: cannot open ") + path + ": " + strerror(errno);
      return false;
    }
    // Set only for a file opened here, so the destructor leaves stdin open.
    script->ownsFile = true;
  }
  auto print = [](const std::string &line) { QvHeadlessPrint(line); };
  auto driver = std::make_shared<QvScriptDriver>(
      [script](std::string *line) { return script->ReadLine(line); }, print);
  QvHeadlessIo io;
  io.next = [driver](HWND active) { return driver->Next(active); };
  QvHeadlessConfigure(io);
  return true;
}
