/*
 * Appends rows to the log file and answers questions about serials by reading it back. Each query
 * reads the whole file anew through LastRowsOf, so it sees rows appended since the last one. The
 * public methods hold the same mutex for their whole file access, while LastRowsOf takes no lock
 * and relies on its caller.
 */
#include "station_log.h"

#include <map>
#include <vector>

namespace {

// Columns: time,device,serial,result,sha256,path,pattern.
enum Column { kSerial = 2, kResult = 3, kPath = 5, kPattern = 6, kColumns = 7 };

// serial -> its last row of pattern (older rows, without a pattern, skipped).
using LastRows = std::map<std::string, std::vector<std::string>>;

// Rows are taken from oldest to newest, so a later row replaces an earlier one in last, while
// order gets the serial again for each row. Rows "A reserved, B reserved, A ok" give order A, B,
// A, with A's last row "ok".
bool LastRowsOf(const std::string &path, const std::string &pattern, LastRows *last, std::vector<std::string> *order,
                std::string *error) {
  std::vector<std::vector<std::string>> rows;
  if (!ReadLogRows(path, &rows, error)) return false;
  for (const std::vector<std::string> &row : rows) {
    // The size test comes first because it guards the column indexes after it.
    if (row.size() < kColumns || row[kPattern] != pattern || row[kSerial].empty()) continue;
    (*last)[row[kSerial]] = row;
    order->push_back(row[kSerial]);
  }
  return true;
}

}  // namespace

bool StationLog::Append(const LogRow &row, std::string *error) {
  std::lock_guard<std::mutex> hold(lock_);
  return AppendLogLine(path_, row, error);
}

bool StationLog::GivenOut(const std::string &pattern, const std::string &serial, bool *given, std::string *error) {
  std::lock_guard<std::mutex> hold(lock_);
  LastRows last;
  std::vector<std::string> order;
  if (!LastRowsOf(path_, pattern, &last, &order, error)) return false;
  const auto it = last.find(serial);
  *given = it != last.end() && (it->second[kResult] == "reserved" || it->second[kResult] == "ok");
  return true;
}

bool StationLog::OpenOnPath(const std::string &pattern, const std::string &devicePath, std::string *serial,
                            std::string *error) {
  std::lock_guard<std::mutex> hold(lock_);
  LastRows last;
  std::vector<std::string> order;
  if (!LastRowsOf(path_, pattern, &last, &order, error)) return false;
  serial->clear();
  // Goes from the newest row back. In the example above A is passed over because its last row is
  // "ok", and B is returned if its path matches.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const std::vector<std::string> &row = last[*it];
    if (row[kResult] == "reserved" && row[kPath] == devicePath) {
      *serial = *it;
      return true;
    }
  }
  // Finding nothing open is a success with an empty serial; false means the log could not be read.
  return true;
}
