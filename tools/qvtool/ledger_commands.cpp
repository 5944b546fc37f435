// ledger audit and ledger export: the line's shared record, read back.
#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "ledger_report.h"
#include "ledger_secret.h"
#include "ledger_store.h"
#include "os_files.h"
#include "shown_text.h"
#include "text_codepage.h"

namespace {

// The ledger the command names (--ledger, else QVTOOL_LEDGER), opened; else
// the exit status, the failure said.
int OpenLedger(const CommandLine &cl, ToolOutput &out, std::unique_ptr<Ledger> *ledger) {
  std::string connection = LedgerConnection(cl);
  if (connection.empty()) {
    out.Error(UsageMistake(cl, "no ledger: give --ledger CONNECTION or set QVTOOL_LEDGER"));
    return kExitUsage;
  }
  std::string error;
  if (!ApplyLedgerSecret(cl, &connection, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  *ledger = Ledger::Open(connection, &error);
  if (*ledger) return kExitOk;
  out.Error(error);
  return kExitNoDevice;
}

std::vector<std::string> LinesOf(const std::string &text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

}  // namespace

std::string LedgerConnection(const CommandLine &cl) {
  const char *variable = std::getenv("QVTOOL_LEDGER");
  // Arguments and the environment come in the ANSI code page on Windows (the
  // argument check has refused any character it lost); the ledger speaks
  // UTF-8. The same bytes elsewhere.
  return AnsiToUtf8(cl.Has("--ledger") ? cl.Value("--ledger") : variable ? variable : "");
}

int RunLedgerAudit(const CommandLine &cl, ToolOutput &out) {
  std::unique_ptr<Ledger> ledger;
  if (const int opened = OpenLedger(cl, out, &ledger)) return opened;
  AuditReport report;
  std::string error;
  if (!ledger->Audit(&report, &error)) {
    out.Error(error);
    return kExitFailed;
  }
  const bool fails = AuditFails(report);
  // One result per finding ("gap SN{n:04} 12: no row"), the totals last.
  for (const std::string &line : LinesOf(AuditText(report))) {
    const std::string kind = line.substr(0, line.find_first_of(" :"));
    JsonLine json;
    if (kind == "total") {
      json.Add("ok", !fails)
          .AddNumber("duplicates", report.duplicates.size())
          .AddNumber("unfinished", report.unfinished.size())
          .AddNumber("failed", report.failures.size())
          .AddNumber("gaps", report.gaps.size());
    } else {
      json.Add("finding", kind).Add("text", line);
    }
    out.Result(line, json);
  }
  return fails ? kExitFailed : kExitOk;
}

int RunLedgerExport(const CommandLine &cl, ToolOutput &out) {
  std::unique_ptr<Ledger> ledger;
  if (const int opened = OpenLedger(cl, out, &ledger)) return opened;
  std::vector<LedgerRow> rows;
  std::string error;
  if (!ledger->Rows(&rows, &error)) {
    out.Error(error);
    return kExitFailed;
  }
  const std::string csv = ExportCsv(rows);
  const std::string path = cl.Value("-o", "-");
  if (path == "-") {
    // Perhaps a terminal: control characters as \xNN, line by line; a file
    // (-o) keeps every byte.
    for (const std::string &line : LinesOf(csv)) {
      const std::string shown = ShownText(line) + '\n';
      std::fwrite(shown.data(), 1, shown.size(), stdout);
    }
    std::fflush(stdout);
    return kExitOk;
  }
  // Complete or not there: a new side file renamed into place.
  if (!ReplaceFileDurably(path, csv, kModeShared, &error)) {
    out.Error(error);
    return kExitFailed;
  }
  JsonLine json;
  json.Add("ok", true).Add("file", path).AddNumber("rows", rows.size());
  out.Result("exported " + std::to_string(rows.size()) + " rows to " + path, json);
  return kExitOk;
}
