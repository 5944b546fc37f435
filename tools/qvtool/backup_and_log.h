// What eeprom write leaves behind: a backup of each part it overwrites and
// one CSV line per board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// Saves bytes under dir as YYYYMMDD-HHMMSS-N.bin (N from 1, the first name
// not taken), creating dir; returns the path, or "" with the reason.
std::string SaveBackup(const std::string &dir, const std::tm &now, const uint8_t *bytes, size_t size,
                       std::string *error);

// Whether a backup can be saved under dir: creates it and a file in it, and
// removes the file; false with the reason.
bool CheckBackupDir(const std::string &dir, std::string *error);

// Whether lines can be appended to the log at path (made when missing).
bool CheckLogWritable(const std::string &path, std::string *error);

// Appends "time,device,serial,result,sha256" (time in ISO 8601, UTC).
bool AppendLogLine(const std::string &path, std::time_t when, const std::string &device,
                   const std::string &serial, const std::string &result, const std::string &sha256,
                   std::string *error);
