// The station's boards, one worker each: a device that appears at a port
// (a device path) gets a worker at once, which binds it in its own
// apartment and programs it through the same pipeline as eeprom write,
// while the other ports go on. A board is programmed once per insertion: a
// port takes its next board only once it has been seen empty and its last
// worker has ended. Serials are taken in arrival order (each worker's turn
// is its arrival's place in run.order).
//
// Look() and Join() are the watcher's (one thread); the workers share only
// what lock_ guards, the port table (which guards itself), the book and the
// log (which guard themselves) and the event callback (which must be safe
// from any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board_gang.h"
#include "board_pipeline.h"
#include "json_output.h"
#include "station_ports.h"

class StationWorkers {
 public:
  // An event for the operator (and the page): its text line and its JSON
  // object ("event":"arrived", "removed" or "done").
  using EventFn = std::function<void(const std::string &text, const JsonLine &json)>;

  // limit: how many boards the station takes in hand before it takes no
  // more (0: no limit).
  StationWorkers(WriteRun &run, ToolOutput &out, StationPorts &ports, EventFn event, uint64_t limit);
  ~StationWorkers();  // Join()
  StationWorkers(const StationWorkers &) = delete;
  StationWorkers &operator=(const StationWorkers &) = delete;

  // One look at the devices present now: a new arrival gets a worker, a
  // device gone is told as removed.
  void Look(const std::vector<BoardPlace> &present);
  // Waits for every worker to end.
  void Join();

  // Boards taken in hand so far (a device that is no board is none).
  uint64_t taken() const;
  // Boards finished so far, and of them those that failed.
  uint64_t finished() const;
  uint64_t failed() const;

 private:
  struct Port {
    bool present = false;      // in the last look (the watcher's)
    std::thread worker;        // the watcher's
    bool busy = false;         // a worker runs or has not been joined
    bool ended = false;        // its worker ended
    bool announced = false;    // its board was told arrived
    bool toldRemoved = false;  // and then removed
    bool holdsSerial = false;  // its finished board took serial
    BoardSerial serial;
  };
  void Work(Port *port, BoardPlace place, size_t slot);
  void Reap(Port &port);             // joins an ended worker
  void Gone(const std::string &key, Port &port);  // the port seen empty

  const ApartmentHold apartment_;  // for the workers' whole run
  WriteRun &run_;
  ToolOutput &out_;
  StationPorts &ports_;
  const EventFn event_;
  const uint64_t limit_;
  size_t arrivals_ = 0;  // the watcher's: the next arrival's turn
  // Guards the counts and every Port's fields but `worker` (the watcher's).
  mutable std::mutex lock_;
  uint64_t taken_ = 0, finished_ = 0, failed_ = 0;
  uint64_t deciding_ = 0;  // workers started that have not yet bound (or not)
  std::map<std::string, std::unique_ptr<Port>> byPath_;  // the watcher's map; Ports stay put
};
