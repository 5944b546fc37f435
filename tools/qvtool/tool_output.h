// What the tool prints: one line per result (text, or a JSON object with
// --json), errors on standard error, and progress only on a terminal.
#pragma once

#include <string>

#include "json_output.h"

enum ExitStatus {
  kExitOk = 0,
  kExitFailed = 1,    // the operation failed or found a difference
  kExitUsage = 2,     // usage error, unreadable or malformed input file
  kExitNoDevice = 3,
};

class ToolOutput {
 public:
  ToolOutput(bool json);

  bool json() const { return json_; }
  // A result line: text as given, or the JSON object.
  void Result(const std::string &text, const JsonLine &json);
  // A failure that ends the command: "qvtool: message" on standard error,
  // and {"ok":false,"error":...} with --json.
  void Error(const std::string &message);
  // Said on standard error, not a result (e.g. a validation fault after a read).
  void Note(const std::string &message);
  // Progress on standard error, overwritten in place; only on a terminal.
  void Progress(const std::string &text);
  void EndProgress();

 private:
  bool json_;
  bool terminal_;
  bool progressShown_ = false;
};
