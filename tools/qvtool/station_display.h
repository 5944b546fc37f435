// The station on a terminal: the counts at the top, then one line per port
// (port, state, serial or reason, elapsed), drawn again in place by the
// watcher at most ten times a second, never from the workers; the frame
// never holds more lines or columns than the terminal, so nothing scrolls
// or wraps however many ports there are.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "station_ports.h"

struct TerminalSize {
  int rows = 24;
  int cols = 80;
};

// Whether standard output is a terminal that can be drawn on in place (on
// Windows a console that takes escape sequences), and its size now.
bool StationTerminal(TerminalSize *size);

// The frame for a terminal of `size`: at most size.rows - 1 lines (the
// last line is left for the cursor), each at most size.cols - 1 characters,
// control characters shown as \xNN. Ports that do not fit are counted on
// the last line. Elapsed times in whole seconds: a working port's line
// changes once a second.
std::vector<std::string> StationFrame(const std::string &station, const StationCounts &counts,
                                      const std::vector<PortRow> &rows, TerminalSize size);

// Draws frames over one another on `to`, rewriting only the lines that
// changed (a console that draws slowly, as Wine's does, costs what changed,
// not the whole screen): with escape sequences on a terminal, with the
// console's own calls on Windows.
class StationScreen {
 public:
  explicit StationScreen(std::FILE *to) : to_(to) {}
  void Draw(const std::vector<std::string> &frame);

 private:
  std::FILE *to_;
  std::vector<std::string> shown_;  // the frame on screen
  short origin_ = 0;                // on Windows: the console row of its first line
};

// The station's frame on standard output, drawn from the port table by a
// thread of its own every `every` and once more at the end: a slow console
// delays the frame, never a look at the devices.
class LiveFrame {
 public:
  LiveFrame(std::string station, const StationPorts &ports, std::chrono::milliseconds every);
  ~LiveFrame();  // the last frame drawn, then the thread joined
  LiveFrame(const LiveFrame &) = delete;
  LiveFrame &operator=(const LiveFrame &) = delete;

 private:
  void Draw();  // the thread's
  const std::string station_;
  const StationPorts &ports_;
  const std::chrono::milliseconds every_;
  std::mutex lock_;  // guards over_
  std::condition_variable ended_;
  bool over_ = false;
  std::thread thread_;  // last: started once the rest is made
};
