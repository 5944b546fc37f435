#include "ledger_report.h"

#include "shown_text.h"

namespace {

std::string OneLine(const std::string &text) { return ShownText(text); }

std::string Result(const LedgerRow &row) {
  if (row.state == "verified" || row.state == "adopted") return "ok";
  if (row.state == "reserved") return "reserved";
  return row.error.empty() ? "failed" : "failed: " + row.error;
}

}  // namespace

std::string ExportCsv(const std::vector<LedgerRow> &rows) {
  std::string out =
      "time,device,serial,result,sha256,path,pattern,number,station,backup_sha256,words_written,state,"
      "started_utc,ended_utc,error\n";
  for (const LedgerRow &r : rows) {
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
    out += "gap " + OneLine(g.pattern) + ' ' + std::to_string(g.number) + ": ";
    if (g.rows.empty()) out += "no row";
    for (size_t i = 0; i < g.rows.size(); ++i) {
      out += (i ? ", " : "rows ") + std::to_string(g.rows[i].id) + " (" + OneLine(g.rows[i].state) + ")";
    }
    out += '\n';
  }
  out += "total: duplicates " + std::to_string(report.duplicates.size()) + ", unfinished " +
         std::to_string(report.unfinished.size()) + ", failed " + std::to_string(report.failures.size()) +
         ", gaps " + std::to_string(report.gaps.size()) + '\n';
  return out;
}
