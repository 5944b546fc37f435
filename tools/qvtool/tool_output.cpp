/*
 * Prints results to stdout, and errors, notes and a self-overwriting progress line to stderr. Each
 * public printing method takes the lock, then calls the private helpers, which rely on it being
 * held and must not take it again. Lines that stay on screen first wipe any progress line, so the
 * two never mix.
 */
#include "tool_output.h"

#include <chrono>
#include <cstdio>

#include "shown_text.h"
#ifdef _WIN32
#include <io.h>
#define QV_ISATTY _isatty
#define QV_FILENO _fileno
#else
#include <unistd.h>
#define QV_ISATTY isatty
#define QV_FILENO fileno
#endif

// Both streams must be terminals, since a result on stdout has to replace the progress line on
// stderr.
ToolOutput::ToolOutput(bool json)
    : json_(json), terminal_(QV_ISATTY(QV_FILENO(stdout)) && QV_ISATTY(QV_FILENO(stderr))) {}

void ToolOutput::Result(const std::string &text, const JsonLine &json) {
  std::lock_guard<std::mutex> hold(lock_);
  ClearProgress();
  std::printf("%s\n", json_ ? json.Text().c_str() : ShownText(text).c_str());
  std::fflush(stdout);
}

void ToolOutput::Error(const std::string &message) {
  std::lock_guard<std::mutex> hold(lock_);
  ClearProgress();
  std::fprintf(stderr, "qvtool: %s\n", ShownText(message).c_str());
  if (json_) {
    std::printf("%s\n", JsonLine().Add("ok", false).Add("error", message).Text().c_str());
    std::fflush(stdout);
  }
}

void ToolOutput::Note(const std::string &message) {
  std::lock_guard<std::mutex> hold(lock_);
  ClearProgress();
  std::fprintf(stderr, "qvtool: %s\n", ShownText(message).c_str());
}

bool ToolOutput::DrawDue() {
  if (!terminal_) return false;
  // At most ten lines a second however many boards report: a console that
  // draws slowly must not set the boards' pace.
  const auto now = std::chrono::steady_clock::now();
  // With no line showing, the next draw is immediate, so drawnAt_ is not read before it is first
  // set.
  if (progressShown_ && now - drawnAt_ < std::chrono::milliseconds(100)) return false;
  drawnAt_ = now;
  return true;
}

void ToolOutput::Progress(const std::string &text) {
  std::lock_guard<std::mutex> hold(lock_);
  if (DrawDue()) ShowProgress(text);
}

void ToolOutput::EndProgress() {
  std::lock_guard<std::mutex> hold(lock_);
  ClearProgress();
}

void ToolOutput::StartBoards(size_t count) {
  std::lock_guard<std::mutex> hold(lock_);
  boardStates_.assign(count, "-");
}

void ToolOutput::BoardState(size_t slot, const std::string &state) {
  std::lock_guard<std::mutex> hold(lock_);
  if (slot >= boardStates_.size()) return;
  // Stored before the rate check, so a state that is not drawn now still appears in the next draw.
  boardStates_[slot] = state;
  if (!DrawDue()) return;
  size_t done = 0;
  // With states ok, w16 and -, done is 1 and the line reads "done 1/3  1:ok 2:w16 3:-".
  for (const std::string &s : boardStates_) done += s == "ok" || s == "failed";
  std::string text = "done " + std::to_string(done) + "/" + std::to_string(boardStates_.size()) + " ";
  for (size_t i = 0; i < boardStates_.size(); ++i) text += " " + std::to_string(i + 1) + ":" + boardStates_[i];
  ShowProgress(text);
}

void ToolOutput::ShowProgress(const std::string &text) {
  if (!terminal_) return;
  // 79 columns at most: a line that wraps can no longer be overwritten.
  std::fprintf(stderr, "\r%-79.79s", ShownText(text).c_str());
  std::fflush(stderr);
  progressShown_ = true;
}

void ToolOutput::ClearProgress() {
  if (!progressShown_) return;
  // The last return leaves the cursor at column 0 for whatever prints next.
  std::fprintf(stderr, "\r%-79s\r", "");
  std::fflush(stderr);
  progressShown_ = false;
}
