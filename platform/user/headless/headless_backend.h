// The headless backend: no screen. Message boxes are answered at once with
// their default button (IDOK for an OK box) and written to the transcript;
// a modal loop takes one user action from its input each time it needs one,
// and when the input has run out it closes the dialog as the close box
// would. A dialog still open after that (no close box, or it ignored
// WM_CLOSE) is reported as abandoned and ended with -1.
//
// Transcript lines: box "CAPTION" "TEXT" / abandoned ID / end ID RESULT.
#pragma once

#include <functional>
#include <string>

#include "backend.h"

struct QvHeadlessIo {
  // Performs the next user action on `active` (the innermost modal dialog);
  // returns false when no action is left. Empty: no input at all.
  std::function<bool(HWND active)> next;
  // Takes one transcript line, without its newline. Empty: standard output,
  // flushed after each line.
  std::function<void(const std::string &line)> print;
};

// Sets the headless backend's input and transcript (before or between
// runs); also forgets that an earlier input had run out.
void QvHeadlessConfigure(QvHeadlessIo io);

const QvBackend *QvHeadlessBackend(void);

// Writes one transcript line through the configured printer.
void QvHeadlessPrint(const std::string &line);
