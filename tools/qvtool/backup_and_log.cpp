#include "backup_and_log.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "csv_cells.h"  // the export writes the log's columns alike
#include "os_files.h"
#include "utc_text.h"

namespace fs = std::filesystem;

namespace {

// Read whole at each board: a log this large is years of a line's boards.
constexpr size_t kLogLimit = size_t(1) << 30;

}  // namespace


std::string SaveBackup(const std::string &dir, const std::tm &now, const uint8_t *bytes, size_t size,
                       std::string *error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    *error = dir + ": " + ec.message();
    return std::string();
  }
  // Complete on the disk under a name of this process's own first, then
  // given the first free backup name: a failed backup leaves no file that
  // looks like one, and stations sharing the folder never take one name.
  const std::string temp = (fs::path(dir) / (".qvtool-backup-" + RandomTag() + ".tmp")).string();
  if (!WriteNewFileSynced(temp, std::string(reinterpret_cast<const char *>(bytes), size), kModeShared, error)) {
    return std::string();
  }
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &now);
  for (int n = 1; n < 100000; ++n) {
    const std::string path = (fs::path(dir) / (std::string(stamp) + "-" + std::to_string(n) + ".bin")).string();
    bool taken = false;
    if (PublishNewFile(temp, path, &taken, error)) return path;
    if (!taken) break;
  }
  if (error->empty()) *error = dir + ": no free backup name";
  fs::remove(temp, ec);
  return std::string();
}

bool CheckBackupDir(const std::string &dir, std::string *error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    *error = dir + ": " + ec.message();
    return false;
  }
  const std::string probe = (fs::path(dir) / (".qvtool-probe-" + RandomTag() + ".tmp")).string();
  if (!WriteNewFileSynced(probe, std::string(), kModeShared, error)) return false;
  fs::remove(probe, ec);
  return true;
}

bool CheckLogWritable(const std::string &path, std::string *error) {
  return AppendWhole(path, std::string(), kModeShared, error);
}

bool AppendLogLine(const std::string &logPath, const LogRow &row, std::string *error) {
  const std::string stamp = UtcText(row.when);
  // One write of the whole line: a full disk leaves none of it.
  const std::string line = std::string(stamp) + ',' + CsvField(row.device) + ',' + CsvField(row.serial) + ',' +
                           CsvField(row.result) + ',' + CsvField(row.sha256) + ',' + CsvField(row.path) + ',' +
                           CsvField(row.pattern) + "\n";
  return AppendWhole(logPath, line, kModeShared, error);
}

bool ReadLogRows(const std::string &logPath, std::vector<std::vector<std::string>> *rows, std::string *error) {
  rows->clear();
  std::string text;
  uint64_t size = 0;
  switch (ReadFileCapped(logPath, kLogLimit, true, &text, &size, error)) {
    case ReadResult::Missing:
      return true;
    case ReadResult::TooLarge:
      *error = logPath + ": larger than " + std::to_string(kLogLimit) + " bytes: start a new log";
      return false;
    case ReadResult::Failed:
      return false;
    case ReadResult::Ok:
      break;
  }
  // CSV as CsvField writes it: a quoted field may hold ',', '"' doubled, CR
  // and LF; a cell made no formula has its '\'' taken off.
  std::vector<std::string> row(1);
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        row.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        row.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.emplace_back();
    } else if (c == '\n') {
      for (std::string &field : row) field = CsvCellValue(field);
      rows->push_back(row);
      row.assign(1, std::string());
    } else if (c != '\r') {
      row.back() += c;
    }
  }
  if (row.size() > 1 || !row.front().empty()) {
    for (std::string &field : row) field = CsvCellValue(field);
    rows->push_back(row);
  }
  return true;
}
