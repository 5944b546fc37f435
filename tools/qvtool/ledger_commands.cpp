// ledger init, audit, export, series and close: the line's shared record
// made, read back, and mended by hand.
#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "ledger_report.h"
#include "ledger_secret.h"
#include "ledger_store.h"
#include "os_files.h"
#include "shown_text.h"
#include "serial_books.h"
#include "serial_counter.h"
#include "serial_pattern.h"
#include "text_codepage.h"

namespace {

// Only text closed by a newline becomes a line: "a\nb\n" gives "a" and "b", while "a\nb" gives "a"
// alone. Empty text gives no lines, and an empty line between two newlines is kept as an empty
// string.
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

// Gives the connection the other ledger commands open, with the password file's part already
// added. The result is an exit code, and the message has gone to out when it is not kExitOk. The
// empty check comes first, as ApplyLedgerSecret lets an empty connection through untouched.
int LedgerConnectionString(const CommandLine &cl, ToolOutput &out, std::string *connection) {
  *connection = LedgerConnection(cl);
  if (connection->empty()) {
    out.Error(UsageMistake(cl, "no ledger: give --ledger CONNECTION or set QVTOOL_LEDGER"));
    return kExitUsage;
  }
  std::string error;
  if (!ApplyLedgerSecret(cl, connection, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  return kExitOk;
}

// On any code but kExitOk the message is already printed and *ledger is not to be used, so callers
// simply return the code. A connection that cannot be named or completed gives kExitUsage, one
// that does not open gives kExitNoDevice.
int OpenLedger(const CommandLine &cl, ToolOutput &out, std::unique_ptr<Ledger> *ledger) {
  std::string connection;
  // The test takes any nonzero code as a stop, so it rests on kExitOk being zero.
  if (const int named = LedgerConnectionString(cl, out, &connection)) return named;
  std::string error;
  *ledger = Ledger::Open(connection, &error, false);
  if (*ledger) return kExitOk;
  out.Error(error);
  return kExitNoDevice;
}

// --ledger wins over the environment whenever it is given. With neither, the result is an empty
// string, which callers report as a usage mistake.
std::string LedgerConnection(const CommandLine &cl) {
  const char *variable = std::getenv("QVTOOL_LEDGER");
  // Arguments and the environment come in the ANSI code page on Windows (the
  // argument check has refused any character it lost); the ledger speaks
  // UTF-8. The same bytes elsewhere.
  return AnsiToUtf8(cl.Has("--ledger") ? cl.Value("--ledger") : variable ? variable : "");
}

// The exit code carries the verdict: kExitFailed when the audit could not run and also when
// AuditFails judges its findings bad, so a script need not read the text.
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
    // The kind is the line's first word, cut at a space or colon: "gap SN{n:04} 12: no row" gives
    // "gap". This ties the JSON to the wording of AuditText, where the line starting with "total"
    // must stay the only one carrying the sums.
    const std::string kind = line.substr(0, line.find_first_of(" :"));
    JsonLine json;
    if (kind == "total") {
      // The numbers come from the report itself, not from the printed line, and "ok" agrees with
      // the exit code below.
      json.Add("ok", !fails)
          .AddNumber("duplicates", static_cast<uint64_t>(report.duplicateCount))
          .AddNumber("unfinished", static_cast<uint64_t>(report.unfinishedCount))
          .AddNumber("failed", static_cast<uint64_t>(report.failureCount))
          .AddNumber("gaps", static_cast<uint64_t>(report.gapNumbers))
          .AddNumber("gap_ranges", static_cast<uint64_t>(report.gapRanges));
    } else {
      json.Add("finding", kind).Add("text", line);
    }
    out.Result(line, json);
  }
  return fails ? kExitFailed : kExitOk;
}

// Rows are read and turned into CSV in full before any output, so a failed read leaves an existing
// file as it was.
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
  // Without -o, or with "-o -", the CSV goes to standard output and no result line is added to it.
  const std::string path = cl.Value("-o", "-");
  if (path == "-") {
    // Perhaps a terminal: control characters as \xNN, line by line; a file
    // (-o) keeps every byte.
    for (const std::string &line : LinesOf(csv)) {
      // The newline is added after ShownText, as it would otherwise be a control character to be
      // escaped too.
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

// --print-sql is answered before a connection is looked for, so the statements can be had without
// any ledger.
int RunLedgerInit(const CommandLine &cl, ToolOutput &out) {
  if (cl.Has("--print-sql")) {
    // For a DBA: PostgreSQL's form, each statement on a line of its own.
    for (const std::string &sql : LedgerTablesSql(false)) std::printf("%s;\n", sql.c_str());
    std::fflush(stdout);
    return kExitOk;
  }
  const std::string connection = LedgerConnection(cl);
  if (connection.empty()) {
    out.Error(UsageMistake(cl, "no ledger: give --ledger CONNECTION or set QVTOOL_LEDGER"));
    return kExitUsage;
  }
  std::string error;
  if (!Ledger::Init(connection, &error)) {
    out.Error(error);
    // The exit code hangs on the words "cannot connect" in the message from Ledger::Init;
    // rewording them there would turn kExitNoDevice into kExitFailed.
    return error.find("cannot connect") != std::string::npos ? kExitNoDevice : kExitFailed;
  }
  JsonLine json;
  json.Add("ok", true);
  out.Result("ledger tables ready", json);
  return kExitOk;
}

// Needs at least four entries in cl.words: the pattern is the third and the first number the
// fourth. Pattern and number are both checked before the ledger is opened, so a typing mistake
// never reaches the shared record.
int RunLedgerSeries(const CommandLine &cl, ToolOutput &out) {
  const std::string pattern = AnsiToUtf8(cl.words[2]);
  const std::string text = cl.words[3];
  std::string error, probe;
  const std::tm date = {};
  // A trial expansion with number 1 and a zeroed date; only its success matters, and probe is not
  // used afterwards.
  if (!ExpandSerialPattern(pattern, 1, date, &probe, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  if (!PatternHasNumber(pattern)) {
    out.Error("serial pattern: \"" + pattern + "\" has no {n}: every board would get the same serial");
    return kExitUsage;
  }
  // Decimal, as serial numbers are written.
  const bool digits = !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
  // Eighteen digits at most always fit a long long, so atoll cannot overflow here. Text that is
  // not all digits becomes 0 and is refused by the same test as a typed 0; "007" is taken as 7.
  const long long first = digits ? std::atoll(text.c_str()) : 0;
  if (first < 1) {
    out.Error(UsageMistake(cl, "FIRST: a decimal number from 1 to 999999999999999999"));
    return kExitUsage;
  }
  std::unique_ptr<Ledger> ledger;
  if (const int opened = OpenLedger(cl, out, &ledger)) return opened;
  if (!ledger->StartSeries(pattern, first, cl.Value("--station", HostName().c_str()), &error)) {
    out.Error(error);
    return kExitFailed;
  }
  JsonLine json;
  json.Add("ok", true).Add("pattern", pattern).AddNumber("first", static_cast<uint64_t>(first));
  out.Result("series " + pattern + " starts at " + text, json);
  return kExitOk;
}

// Closes one reservation by hand, found by its serial. A reason is required before the ledger is
// opened, as it is handed on to Abandon together with the station.
int RunLedgerClose(const CommandLine &cl, ToolOutput &out) {
  const std::string serial = AnsiToUtf8(cl.words[2]);
  const std::string reason = AnsiToUtf8(cl.Value("--reason"));
  if (reason.empty()) {
    out.Error(UsageMistake(cl, "--reason: say why the reservation is closed"));
    return kExitUsage;
  }
  std::unique_ptr<Ledger> ledger;
  if (const int opened = OpenLedger(cl, out, &ledger)) return opened;
  // Filled by Abandon, so that the message can show whose reservation was closed: its station,
  // device path and start time.
  LedgerRow row;
  std::string error;
  if (!ledger->Abandon(serial, reason, AnsiToUtf8(cl.Value("--station", HostName().c_str())), &row, &error)) {
    out.Error(error);
    return kExitFailed;
  }
  JsonLine json;
  json.Add("ok", true).Add("serial", serial).AddNumber("row", static_cast<uint64_t>(row.id)).Add("state", row.state);
  out.Result("closed " + serial + " (row " + std::to_string(row.id) + ", station " + row.station + ", path " +
                 row.devicePath + ", since " + row.startedUtc + "): abandoned",
             json);
  return kExitOk;
}
