/*
 * Turns ledger rows into CSV and an audit report into lines of text, without touching the
 * database. The two guard their values differently: the export passes each field through CsvField,
 * while the audit text passes stored text through ShownText so that a value cannot break its line.
 * Both rely on what the queries filled in, including lists that were cut short, which the audit
 * text makes up for with its counts.
 */
#include "ledger_report.h"

#include "shown_text.h"

namespace {

std::string OneLine(const std::string &text) { return ShownText(text); }

// The states that are not named here, failed and released, both read as failed with the row's
// error; the export's state column still tells them apart.
std::string Result(const LedgerRow &row) {
  if (row.state == "verified" || row.state == "written" || row.state == "adopted") return "ok";
  if (row.state == "reserved" || row.state == "abandoned") return row.state;
  return row.error.empty() ? "failed" : "failed: " + row.error;
}

}  // namespace

std::string ExportCsv(const std::vector<LedgerRow> &rows) {
  std::string out =
      "time,device,serial,result,sha256,path,pattern,number,station,backup_sha256,words_written,state,"
      "started_utc,ended_utc,error\n";
  for (const LedgerRow &r : rows) {
    // The order must match the header's 15 names, as nothing else ties a value to its column. A
    // row that has not ended shows its start as the time.
    const std::string fields[] = {r.endedUtc.empty() ? r.startedUtc : r.endedUtc,
                                  r.device,
                                  r.serial,
                                  Result(r),
                                  r.imageSha256,
                                  r.devicePath,
                                  r.pattern,
                                  std::to_string(r.number),
                                  r.station,
                                  r.backupSha256,
                                  std::to_string(r.wordsWritten),
                                  r.state,
                                  r.startedUtc,
                                  r.endedUtc,
                                  r.error};
    bool first = true;
    for (const std::string &f : fields) {
      if (!first) out += ',';
      first = false;
      // Numbers go through it as well: a words_written of -1 starts like a formula and is written
      // as '-1, which CsvCellValue turns back.
      out += CsvField(f);
    }
    out += '\n';
  }
  return out;
}

std::string AuditText(const AuditReport &report) {
  std::string out;
  for (const auto &d : report.duplicates) {
    out += "duplicate " + OneLine(d.serial) + ": rows ";
    // The audit reads at most 10 rows per serial, so this list may be shorter than the number of
    // rows that hold it.
    for (size_t i = 0; i < d.rows.size(); ++i) out += (i ? ", " : "") + std::to_string(d.rows[i].id);
    out += '\n';
  }
  for (const LedgerRow &r : report.unfinished) {
    out += "unfinished " + OneLine(r.serial) + ": row " + std::to_string(r.id) + ", station " + OneLine(r.station) +
           ", path " + OneLine(r.devicePath) + ", since " + OneLine(r.startedUtc) + '\n';
  }
  for (const LedgerRow &r : report.failures) {
    out += "failed " + OneLine(r.serial) + ": row " + std::to_string(r.id) + ": " + OneLine(r.error) + '\n';
  }
  for (const auto &g : report.gaps) {
    out += "gap " + OneLine(g.pattern) + ' ' + std::to_string(g.number);
    // Both ends belong to the gap, hence the + 1: 42-99 is 58 numbers. The audit looks up rows
    // only for a gap of a single number, so a range ends its line here.
    if (g.last != g.number) {
      out += "-" + std::to_string(g.last) + ": " + std::to_string(g.last - g.number + 1) + " numbers\n";
      continue;
    }
    out += ": ";
    if (g.rows.empty()) out += "no row";
    for (size_t i = 0; i < g.rows.size(); ++i) {
      out += (i ? ", " : "rows ") + std::to_string(g.rows[i].id) + " (" + OneLine(g.rows[i].state) + ")";
    }
    out += '\n';
  }
  // Bounded whatever the tables hold: what was not listed is counted.
  const int64_t unlisted[] = {report.duplicateCount - static_cast<int64_t>(report.duplicates.size()),
                              report.unfinishedCount - static_cast<int64_t>(report.unfinished.size()),
                              report.failureCount - static_cast<int64_t>(report.failures.size()),
                              report.gapRanges - static_cast<int64_t>(report.gaps.size())};
  if (unlisted[0] > 0 || unlisted[1] > 0 || unlisted[2] > 0 || unlisted[3] > 0) {
    out += "not listed: duplicates " + std::to_string(unlisted[0]) + ", unfinished " + std::to_string(unlisted[1]) +
           ", failed " + std::to_string(unlisted[2]) + ", gap ranges " + std::to_string(unlisted[3]) + '\n';
  }
  // Gaps are totalled in numbers here, but in ranges on the line before: a gap at 7 and one at
  // 42-99 make 59.
  out += "total: duplicates " + std::to_string(report.duplicateCount) + ", unfinished " +
         std::to_string(report.unfinishedCount) + ", failed " + std::to_string(report.failureCount) + ", gaps " +
         std::to_string(report.gapNumbers) + '\n';
  return out;
}
