// The station log (--log) as eeprom write keeps it from several workers: a
// "reserved" row when a board takes its number from the counter, the
// board's result row when it is done. Read back, it tells which serial a
// part already holds was given out here, and which reservation a killed run
// left open on a port.
#pragma once

#include <mutex>
#include <string>

#include "backup_and_log.h"

class StationLog {
 public:
  explicit StationLog(std::string path) : path_(std::move(path)) {}
  const std::string &path() const { return path_; }

  bool Append(const LogRow &row, std::string *error);

  // What the log says of pattern: whether serial's last row is "reserved"
  // or "ok" (given out here and perhaps on a part), and the serial of the
  // newest row on devicePath that is "reserved" and is its serial's last (a
  // run stopped before settling it), or "".
  bool GivenOut(const std::string &pattern, const std::string &serial, bool *given, std::string *error);
  bool OpenOnPath(const std::string &pattern, const std::string &devicePath, std::string *serial,
                  std::string *error);

 private:
  const std::string path_;
  std::mutex lock_;  // one row at a time, and no reading half a row
};
