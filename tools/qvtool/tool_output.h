// What the tool prints: one line per result (text, or a JSON object with
// --json), errors on standard error, and progress only on a terminal. Safe to
// call from the workers of a gang: every line goes out whole. Text lines show
// control characters as \xNN (ShownText): names and rows come from outside.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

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
  // Progress on standard error, overwritten in place; only on a terminal,
  // and at most ten times a second (what comes between is not drawn).
  void Progress(const std::string &text);
  void EndProgress();

  // Boards working at once share the progress line: each has a slot with a
  // short state ("w16" writing from word 16, "r0", "ok", "failed"), shown
  // together as "done 2/8  1:ok 2:w16 ...".
  void StartBoards(size_t count);
  void BoardState(size_t slot, const std::string &state);

 private:
  bool DrawDue();        // with lock_ held: whether to draw now
  void ClearProgress();  // with lock_ held
  void ShowProgress(const std::string &text);  // with lock_ held

  // Guards the streams and everything below: the workers print through one
  // object.
  std::mutex lock_;
  bool json_;
  bool terminal_;
  bool progressShown_ = false;
  std::chrono::steady_clock::time_point drawnAt_;
  std::vector<std::string> boardStates_;
};
