// The station log (--log) as eeprom write keeps it from several workers: a
// "reserved" row when a board takes its number from the counter, the
// board's result row when it is done. Read back, it tells which serials
// were given out here, and on which port and when each was last seen.
#pragma once

#include <mutex>
#include <string>

#include "backup_and_log.h"

// A serial's last row in the log.
struct LoggedSerial {
  std::string time;    // as logged (UTC)
  std::string result;  // "reserved", "ok" or "failed: ..."
  std::string path;    // the device path
};

class StationLog {
 public:
  explicit StationLog(std::string path) : path_(std::move(path)) {}
  const std::string &path() const { return path_; }

  bool Append(const LogRow &row, std::string *error);

  // serial's last row, whatever pattern made it; *found false when the log
  // never gave it.
  bool LastOf(const std::string &serial, LoggedSerial *last, bool *found, std::string *error);

 private:
  const std::string path_;
  std::mutex lock_;  // one row at a time, and no reading half a row
};
