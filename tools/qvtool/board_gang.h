// Every board at once: one worker thread per board. Each worker joins the
// multithreaded COM apartment itself and binds its own capture filter there,
// as an in-process server's objects belong to the apartment that made them;
// nothing of one worker's board is touched by another.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "device_session.h"

// Keeps the process's multithreaded apartment alive while it lives (a
// thread of its own in it, idle): workers that join and leave the apartment
// one after another then never tear it down and build it again, nor race
// each other doing so.
class ApartmentHold {
 public:
  ApartmentHold();   // returns once the apartment is there
  ~ApartmentHold();  // lets it go
  ApartmentHold(const ApartmentHold &) = delete;
  ApartmentHold &operator=(const ApartmentHold &) = delete;

 private:
  std::mutex lock_;  // guards joined_ and leave_
  std::condition_variable changed_;
  bool joined_ = false;
  bool leave_ = false;
  std::thread holder_;
};

// Runs work(slot, board) for every place, each on its own thread, and returns
// when all have ended. slot is the place's position in `places`; board is
// null when the board could not be bound in the worker (work still runs, to
// report it). work must guard whatever it shares with the other workers.
void RunOnEveryBoard(const std::vector<BoardPlace> &places,
                     const std::function<void(size_t slot, BoundBoard *board)> &work);
