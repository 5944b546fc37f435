// Serial numbers: the pattern and the counter file shared by stations.
//
// The counter file holds the next number as decimal text; a missing file
// means 1. It is changed only under a lock (a folder FILE.lock, which
// creating is atomic on every file system), and each new value is written to
// a side file and renamed over the counter, so a reader never sees half a
// number. The lock is held from reading a number until it is either used
// (advanced) or given up, so two stations never hand out one number twice.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Expands {n}, {n:0W}, {yyyy}, {yy}, {mm}, {dd}; false with the reason for an
// unknown or unclosed placeholder.
bool ExpandSerialPattern(const std::string &pattern, uint64_t n, const std::tm &date,
                         std::string *out, std::string *error);

class CounterLock {
 public:
  explicit CounterLock(const std::string &path) : path_(path) {}
  ~CounterLock();
  CounterLock(const CounterLock &) = delete;
  CounterLock &operator=(const CounterLock &) = delete;

  // Waits for the lock (up to about 30 s); false with the reason.
  bool Acquire(std::string *error);
  // The next number; false when the file is unreadable or holds no number.
  bool ReadNext(uint64_t *next, std::string *error);
  // Stores next atomically.
  bool WriteNext(uint64_t next, std::string *error);

 private:
  std::string path_;
  bool held_ = false;
};
