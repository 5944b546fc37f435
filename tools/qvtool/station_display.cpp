#include "station_display.h"

#include <cstdio>

#include "shown_text.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

bool StationTerminal(TerminalSize *size) {
#ifdef _WIN32
  if (!_isatty(_fileno(stdout))) return false;
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  // A console: the frame is placed with the console's own calls (not every
  // console takes escape sequences, Wine's does not).
  if (!GetConsoleMode(console, &mode) || !GetConsoleScreenBufferInfo(console, &info)) return false;
  size->rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  size->cols = info.srWindow.Right - info.srWindow.Left + 1;
#else
  if (!isatty(STDOUT_FILENO)) return false;
  winsize ws = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    size->rows = ws.ws_row;
    size->cols = ws.ws_col;
  }
#endif
  return true;
}

namespace {

// At most `width` characters of UTF-8 text (a character is never cut).
std::string Fit(const std::string &text, int width) {
  int chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == width) return text.substr(0, i);
  }
  return text;
}

std::string Seconds(std::chrono::milliseconds elapsed) {
  char text[32];
  std::snprintf(text, sizeof text, "%llds", static_cast<long long>(elapsed.count() / 1000));
  return text;
}

}  // namespace

std::vector<std::string> StationFrame(const std::string &station, const StationCounts &counts,
                                      const std::vector<PortRow> &rows, TerminalSize size) {
  const int width = size.cols > 1 ? size.cols - 1 : 1;
  const size_t lines = size.rows > 1 ? static_cast<size_t>(size.rows - 1) : 1;
  std::vector<std::string> frame;
  frame.push_back(Fit(ShownText("station " + station + ": done " + std::to_string(counts.done) + ", failed " +
                                std::to_string(counts.failed) + ", in hand " + std::to_string(counts.inHand)),
                      width));
  // The ports that fit, and when some do not, a line that counts them.
  const size_t room = lines - 1;
  const size_t shown = rows.size() <= room ? rows.size() : (room > 0 ? room - 1 : 0);
  for (size_t i = 0; i < shown && frame.size() < lines; ++i) {
    const PortRow &row = rows[i];
    char head[32];
    std::snprintf(head, sizeof head, "%3zu %-7s ", i + 1, PortStateWord(row.state));
    std::string line = head;
    if (row.state != PortState::Empty) {
      line += (row.state == PortState::Failed ? row.error : row.serial.empty() ? row.device : row.serial);
      line += "  " + Seconds(row.elapsed);
    }
    line += "  " + row.path;
    frame.push_back(Fit(ShownText(line), width));
  }
  if (shown < rows.size() && frame.size() < lines)
    frame.push_back(Fit("... and " + std::to_string(rows.size() - shown) + " more ports", width));
  return frame;
}

#ifdef _WIN32
namespace {

void WriteAt(HANDLE console, SHORT row, const std::string &line, SHORT width) {
  std::wstring wide(line.size() + 1, L'\0');
  const int units = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &wide[0],
                                        static_cast<int>(wide.size()));
  wide.resize(units > 0 ? static_cast<size_t>(units) : 0);
  if (wide.size() > static_cast<size_t>(width)) wide.resize(static_cast<size_t>(width));
  SetConsoleCursorPosition(console, COORD{0, row});
  DWORD done = 0;
  if (!wide.empty()) WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
  // The rest of the row blanked: what a longer line left there goes.
  const SHORT from = static_cast<SHORT>(wide.size());
  if (from < width) FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(width - from), COORD{from, row}, &done);
}

}  // namespace

void StationScreen::Draw(const std::vector<std::string> &frame) {
  std::fflush(to_);
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) return;
  const SHORT width = info.dwSize.X;
  if (frame.size() > shown_.size()) {
    // Room for the new lines below the frame: the buffer scrolls as needed,
    // and the frame's first row is found again from where the cursor ends.
    SetConsoleCursorPosition(console, COORD{0, static_cast<SHORT>(origin_ + shown_.size())});
    if (shown_.empty()) SetConsoleCursorPosition(console, COORD{0, info.dwCursorPosition.Y});
    DWORD done = 0;
    for (size_t i = shown_.size(); i < frame.size(); ++i) WriteConsoleW(console, L"\n", 1, &done, nullptr);
    GetConsoleScreenBufferInfo(console, &info);
    origin_ = static_cast<SHORT>(info.dwCursorPosition.Y - static_cast<SHORT>(frame.size()));
  }
  for (size_t i = 0; i < frame.size() || i < shown_.size(); ++i) {
    const std::string line = i < frame.size() ? frame[i] : std::string();
    if (i < shown_.size() && i < frame.size() && frame[i] == shown_[i]) continue;
    WriteAt(console, static_cast<SHORT>(origin_ + i), line, width);
  }
  SetConsoleCursorPosition(console, COORD{0, static_cast<SHORT>(origin_ + frame.size())});
  shown_ = frame;
}
#else
void StationScreen::Draw(const std::vector<std::string> &frame) {
  std::string text;
  if (!shown_.empty() && shown_.size() == frame.size()) {
    // From below the frame up to each changed line, rewritten and the rest
    // of it cleared, then back down.
    for (size_t i = 0; i < frame.size(); ++i) {
      if (frame[i] == shown_[i]) continue;
      const std::string rows = std::to_string(frame.size() - i);
      text += "\x1b[" + rows + "A\r" + frame[i] + "\x1b[K\x1b[" + rows + "B\r";
    }
  } else {
    // Back to the first line of the last frame, and everything below cleared.
    if (!shown_.empty()) text += "\r\x1b[" + std::to_string(shown_.size()) + "A";
    text += "\r\x1b[J";
    for (const std::string &line : frame) text += line + "\n";
  }
  shown_ = frame;
  if (text.empty()) return;
  std::fputs(text.c_str(), to_);
  std::fflush(to_);
}
#endif

LiveFrame::LiveFrame(std::string station, const StationPorts &ports, std::chrono::milliseconds every)
    : station_(std::move(station)), ports_(ports), every_(every), thread_(&LiveFrame::Draw, this) {}

LiveFrame::~LiveFrame() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    over_ = true;
  }
  ended_.notify_all();
  thread_.join();
}

void LiveFrame::Draw() {
  StationScreen drawn(stdout);
  std::unique_lock<std::mutex> hold(lock_);
  for (bool last = false; !last;) {
    last = ended_.wait_for(hold, every_, [this] { return over_; });
    StationCounts counts;
    const std::vector<PortRow> rows = ports_.Rows(StationPorts::Clock::now(), &counts);
    TerminalSize size;
    StationTerminal(&size);  // resized meanwhile
    drawn.Draw(StationFrame(station_, counts, rows, size));
  }
}
