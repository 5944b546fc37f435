// Boards of a gang that must do one step in list order (take their serial
// numbers) while doing the rest at once: each worker waits for the boards
// before it, and passes the turn on however it leaves.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Boards take their serial numbers in list order: each worker waits until
// the boards before it have taken theirs.
class ListOrder {
 public:
  void Wait(size_t slot) {
    std::unique_lock<std::mutex> hold(lock_);
    turn_.wait(hold, [&] { return next_ == slot; });
    holder_ = std::this_thread::get_id();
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
    turn_.notify_all();
  }

 private:
  std::mutex lock_;  // guards next_ and holder_
  std::condition_variable turn_;
  size_t next_ = 0;         // the slot whose turn it is
  std::thread::id holder_;  // the thread that waited for it, until it passes
};

// A board's turn, passed on however its worker leaves: a board that fails
// before taking its number must not hold up the boards after it.
class Turn {
 public:
  Turn(ListOrder &order, size_t slot) : order_(order), slot_(slot) {}
  ~Turn() { Pass(); }
  void Wait() { order_.Wait(slot_); }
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
