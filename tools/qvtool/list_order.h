// Boards of a gang that must do one step in list order (take their serial
// numbers) while doing the rest at once: each worker waits for the boards
// before it, and passes the turn on however it leaves.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

// Boards take their serial numbers in list order: each worker waits until
// the boards before it have taken theirs.
class ListOrder {
 public:
  // taking: the worker will take a number in its turn (not merely pass it).
  void Wait(size_t slot, bool taking = false) {
    std::unique_lock<std::mutex> hold(lock_);
    if (taking) ++takers_;
    if (next_ != slot) {
      // Each waits on its own: a pass wakes the next board alone, not every
      // board of the gang (at 128 boards waking them all cost more than the
      // step itself).
      std::condition_variable mine;
      waiting_[slot] = &mine;
      mine.wait(hold, [&] { return next_ == slot; });
      waiting_.erase(slot);
    }
    if (taking) --takers_;
    holder_ = std::this_thread::get_id();
  }
  // For the holder: how many boards after it wait to take a number, their
  // parts read (the book may record their numbers with its own).
  size_t WaitingToTake() {
    std::lock_guard<std::mutex> hold(lock_);
    return takers_;
  }
  // Only the thread that waited for the slot's turn may pass it: a turn
  // passed by another would let two boards take numbers at once, or stop
  // the line for good. Checked in every build, as nothing else would show it.
  void Pass(size_t slot) {
    std::lock_guard<std::mutex> hold(lock_);
    if (next_ != slot || holder_ != std::this_thread::get_id()) {
      std::fprintf(stderr, "qvtool: board %zu passed a turn it does not hold\n", slot + 1);
      std::abort();
    }
    ++next_;
    holder_ = std::thread::id();
    const auto next = waiting_.find(next_);
    if (next != waiting_.end()) next->second->notify_one();
  }

 private:
  std::mutex lock_;  // guards everything below
  std::map<size_t, std::condition_variable *> waiting_;  // by slot: the workers waiting for a later turn
  size_t next_ = 0;         // the slot whose turn it is
  size_t takers_ = 0;       // workers waiting for a later turn to take a number
  std::thread::id holder_;  // the thread that waited for it, until it passes
};

// A board's turn, passed on however its worker leaves: a board that fails
// before taking its number must not hold up the boards after it.
class Turn {
 public:
  Turn(ListOrder &order, size_t slot) : order_(order), slot_(slot) {}
  ~Turn() { Pass(); }
  // Waits to take a number.
  void Wait() { order_.Wait(slot_, true); }
  void Pass() {
    if (passed_) return;
    order_.Wait(slot_);
    order_.Pass(slot_);
    passed_ = true;
  }

 private:
  ListOrder &order_;
  size_t slot_;
  bool passed_ = false;
};
