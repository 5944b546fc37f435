// How the resource compiler reports a fault in a script: the first fault
// stops the compile with "file:line: message".
#pragma once

#include <stdexcept>
#include <string>

// Where a token came from. `file` points into the compile's file-name store,
// which outlives every token.
struct RcLocation {
  const char *file = "";
  int line = 0;
};

class RcError : public std::runtime_error {
 public:
  RcError(const RcLocation &where, const std::string &message)
      : std::runtime_error(std::string(where.file) + ":" + std::to_string(where.line) + ": " +
                           message) {}
};

[[noreturn]] inline void RcFail(const RcLocation &where, const std::string &message) {
  throw RcError(where, message);
}
