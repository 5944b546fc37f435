// The station's ports as the operator sees them: one row per device path
// seen since the station started (a port keeps its row, empty, once its
// board is pulled), in the order first seen. The board workers and the
// watcher change it, the terminal display and the page read it; one lock,
// held only to copy a row in or out, never across I/O.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

enum class PortState { Empty, Working, Done, Failed };

// "empty", "working", "done", "failed": the words of the page and the API.
const char *PortStateWord(PortState state);

struct PortRow {
  std::string path;
  std::string device;  // the board's name; kept once pulled
  PortState state = PortState::Empty;
  std::string serial;  // of the finished board, else empty
  std::string error;   // why it failed, else empty
  // Since the board arrived; for a finished board, how long it took.
  std::chrono::milliseconds elapsed{0};
};

struct StationCounts {
  uint64_t done = 0;    // boards finished well since the start
  uint64_t failed = 0;  // boards finished badly since the start
  uint64_t inHand = 0;  // ports working now
};

class StationPorts {
 public:
  using Clock = std::chrono::steady_clock;

  // A board at path: the port is working. A path not seen before gets a row.
  void Arrived(const std::string &path, const std::string &device, Clock::time_point at);
  // The board at path finished, well (ok) or with why.
  void Finished(const std::string &path, bool ok, const std::string &serial, const std::string &error,
                Clock::time_point at);
  // The board at path was pulled: the port is empty, or, with its board in
  // hand, once that board's Finished is counted. A port's next Arrived
  // comes after its board's Finished (the station waits for the worker).
  void Removed(const std::string &path);

  // Every row, elapsed as of `now`, and the counts, from one look.
  std::vector<PortRow> Rows(Clock::time_point now, StationCounts *counts) const;

 private:
  struct Port {
    PortRow row;
    Clock::time_point since;
    bool pulled = false;  // while working: empty once finished
  };
  mutable std::mutex lock_;  // guards ports_ and counts_
  std::vector<Port> ports_;
  StationCounts counts_;
};
