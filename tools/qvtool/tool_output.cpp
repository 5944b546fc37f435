#include "tool_output.h"

#include <cstdio>
#ifdef _WIN32
#include <io.h>
#define QV_ISATTY _isatty
#define QV_FILENO _fileno
#else
#include <unistd.h>
#define QV_ISATTY isatty
#define QV_FILENO fileno
#endif

ToolOutput::ToolOutput(bool json)
    : json_(json), terminal_(QV_ISATTY(QV_FILENO(stdout)) && QV_ISATTY(QV_FILENO(stderr))) {}

void ToolOutput::Result(const std::string &text, const JsonLine &json) {
  EndProgress();
  std::printf("%s\n", json_ ? json.Text().c_str() : text.c_str());
  std::fflush(stdout);
}

void ToolOutput::Error(const std::string &message) {
  EndProgress();
  std::fprintf(stderr, "qvtool: %s\n", message.c_str());
  if (json_) {
    std::printf("%s\n", JsonLine().Add("ok", false).Add("error", message).Text().c_str());
    std::fflush(stdout);
  }
}

void ToolOutput::Note(const std::string &message) {
  EndProgress();
  std::fprintf(stderr, "qvtool: %s\n", message.c_str());
}

void ToolOutput::Progress(const std::string &text) {
  if (!terminal_) return;
  std::fprintf(stderr, "\r%-60.60s", text.c_str());
  std::fflush(stderr);
  progressShown_ = true;
}

void ToolOutput::EndProgress() {
  if (!progressShown_) return;
  std::fprintf(stderr, "\r%-60s\r", "");
  std::fflush(stderr);
  progressShown_ = false;
}
