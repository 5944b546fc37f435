// The trace of a simulated world: one line per ICustomProperty call and per
// Sleep, appended to the file and flushed line by line, so that a crashed or
// killed program leaves every finished call on record.
//
//   set 0x1007 0480a001 -> 0x00000000      id, bytes the caller passed, result
//   get 0x1008 -> 0x00000000 3c7a6795      id, result, bytes the call returned
//   sleep 2
//
// In a world of several boards each line begins with its board's place in
// the world ("[2] set 0x1008 ..."); a Sleep takes the tag of the board its
// thread called last. Boards used from several threads at once keep every
// line whole, and each board's lines in the order of its calls.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <mutex>
#include <string>

namespace qvsim {

// Bytes in memory order as lower-case hex; none leaves the field out.
std::string FormatCallLine(bool set, uint32_t id, const uint8_t *bytes, size_t count,
                           int32_t result);

class Trace {
 public:
  Trace() = default;  // writes nothing
  ~Trace();
  Trace(const Trace &) = delete;
  Trace &operator=(const Trace &) = delete;

  // Opens `path` for appending; false with the reason in *why.
  bool Open(const std::string &path, std::string *why);
  bool enabled() const { return fd_ >= 0; }
  // Appends `line` and a newline in one write.
  void Write(const std::string &line);

 private:
  std::mutex mutex_;  // one line at a time, even when write() writes part of one
  int fd_ = -1;
};

}  // namespace qvsim
