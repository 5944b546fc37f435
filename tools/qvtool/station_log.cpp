#include "station_log.h"

#include <vector>

namespace {

// Columns: time,device,serial,result,sha256,path,pattern.
enum Column { kTime = 0, kSerial = 2, kResult = 3, kPath = 5, kPattern = 6, kColumns = 7 };

}  // namespace

bool StationLog::Append(const LogRow &row, std::string *error) {
  std::lock_guard<std::mutex> hold(lock_);
  return AppendLogLine(path_, row, error);
}

bool StationLog::LastOf(const std::string &serial, LoggedSerial *last, bool *found, std::string *error) {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::vector<std::string>> rows;
  if (!ReadLogRows(path_, &rows, error)) return false;
  *found = false;
  // Rows of older logs, without a pattern, gave no serial from a counter.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const std::vector<std::string> &row = *it;
    if (row.size() < kColumns || row[kPattern].empty() || row[kSerial] != serial) continue;
    *found = true;
    last->time = row[kTime];
    last->result = row[kResult];
    last->path = row[kPath];
    return true;
  }
  return true;
}
