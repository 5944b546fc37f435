// What eeprom write leaves behind: a backup of each part it overwrites and
// one CSV line per board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Saves bytes under dir as YYYYMMDD-HHMMSS-N.bin (N from 1, the first name
// not taken), creating dir; returns the path, or "" with the reason.
std::string SaveBackup(const std::string &dir, const std::tm &now, const uint8_t *bytes, size_t size,
                       std::string *error);

// Whether a backup can be saved under dir: creates it and a file in it, and
// removes the file; false with the reason.
bool CheckBackupDir(const std::string &dir, std::string *error);

// Whether lines can be appended to the log at path (made when missing, mode
// 0640; a link or a file of several names is refused).
bool CheckLogWritable(const std::string &path, std::string *error);

// One board's line in the station log.
struct LogRow {
  std::time_t when = 0;
  std::string device;  // its name
  std::string serial;
  std::string result;  // "ok" or "failed: why"
  std::string sha256;
  std::string path;     // the device path
  std::string pattern;  // the serial pattern, when there is a serial
};

// Appends "time,device,serial,result,sha256,path,pattern" (time in ISO 8601,
// UTC; the last two after the older columns, so older readers still find
// theirs), whole or not at all (AppendWhole). Not safe from two threads at
// once on one log: StationLog is.
bool AppendLogLine(const std::string &logPath, const LogRow &row, std::string *error);

// A log's rows as read back: every field, unquoted (CsvCellValue); rows of
// older logs have fewer fields. A missing log has none; a link is refused.
bool ReadLogRows(const std::string &logPath, std::vector<std::vector<std::string>> *rows, std::string *error);
