/*
 * Wraps another port: each transfer first checks for an interrupt, then reports its position
 * through Show, and only then reaches the inner port. Show decides where the progress goes:
 * nowhere when quiet, to the board's slot in a gang, otherwise to a line of its own.
 */
#include "progress_port.h"

#include <cstdio>

#include "interrupts.h"

void ProgressPort::Show(const char *verb, uint32_t sub) {
  // One line per range of eight words keeps a slow terminal out of the timing.
  const uint32_t word = sub / 4;
  // Four units of sub make one word, and only the first word of each eight is shown: sub 32 is
  // word 8 and prints words 8-15, while sub 36 is word 9 and prints nothing.
  if (word % 8 != 0 || quiet_) return;
  if (inGang_) {
    // The slot has little room, so the verb shrinks to its first letter: writing at word 16 shows
    // as w16.
    out_.BoardState(slot_, std::string(1, verb[0]) + std::to_string(word));
    return;
  }
  char text[96];
  // snprintf cuts the line to fit the buffer, so a long stage name shortens the text rather than
  // overrunning it.
  std::snprintf(text, sizeof text, "%s: %s words %u-%u", stage_.c_str(), verb,
                static_cast<unsigned>(word), static_cast<unsigned>(word + 7));
  out_.Progress(text);
}

bool ProgressPort::ReadWord(uint32_t sub, uint8_t *word) {
  // Checked before Show, so an interrupted read draws nothing and leaves the caller's buffer
  // untouched.
  if (InterruptSignal() != 0) return false;
  Show("reading", sub);
  return inner_.ReadWord(sub, word);
}

bool ProgressPort::WriteWord(uint32_t sub, const uint8_t *word) {
  if (InterruptSignal() != 0) return false;
  Show("writing", sub);
  const bool ok = inner_.WriteWord(sub, word);
  // Counts only words the inner port reported as written; refused or failed ones are left out. The
  // count is not reset, so it covers the whole life of this object, across its stages.
  if (ok) ++written_;
  return ok;
}

void ProgressPort::Pause() {
  if (InterruptSignal() == 0) inner_.Pause();
}
