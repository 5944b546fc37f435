// Serial numbers: the pattern and the counter file shared by stations.
//
// The counter file holds the next number as decimal text and a line end; a
// missing file means 1. It is changed only under the operating system's lock
// on a lock file beside it (FILE.lock, flock or LockFileEx): the lock ends
// with the process that holds it, so a station killed while holding it
// leaves nothing that stops the next run. Each new value is written to a
// new side file of a random name, flushed to the disk and renamed over the
// counter, so a reader never sees half a number and a number once recorded
// survives a crash. A counter or lock file that is a link is refused, and the
// lock file is this account's alone (0600).
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

class FileLock;

// The widest {n:0W} a serial can carry: more digits than a serial number
// descriptor has room for would never fit a board.
constexpr int kMaxSerialWidth = 64;

// Expands {n}, {n:0W} (W up to kMaxSerialWidth), {yyyy}, {yy}, {mm}, {dd};
// false with the reason for an unknown or unclosed placeholder, a width out
// of range, or a control character (a serial is one line of text).
bool ExpandSerialPattern(const std::string &pattern, uint64_t n, const std::tm &date,
                         std::string *out, std::string *error);

class CounterLock {
 public:
  explicit CounterLock(const std::string &path);
  ~CounterLock();
  CounterLock(const CounterLock &) = delete;
  CounterLock &operator=(const CounterLock &) = delete;

  // Waits for the lock (up to about 30 s); false with the reason.
  bool Acquire(std::string *error);
  // The next number; false when the file is unreadable or holds anything but
  // digits and one line end.
  bool ReadNext(uint64_t *next, std::string *error);
  // Stores next durably; false (the counter unchanged, no side file left)
  // when it cannot, also when the counter file is read-only or next is 0
  // (the counter went past the largest number).
  bool WriteNext(uint64_t next, std::string *error);

 private:
  std::string path_;
  std::unique_ptr<FileLock> lock_;
};
