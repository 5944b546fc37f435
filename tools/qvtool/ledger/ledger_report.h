// The ledger as text: `qvtool ledger export` and `qvtool ledger audit`.
#pragma once

#include <string>
#include <vector>

#include "csv_cells.h"  // the station log and the export write their fields alike
#include "ledger_store.h"

// CSV, one line per row after the header
//   time,device,serial,result,sha256,path,pattern,number,station,
//   backup_sha256,words_written,state,started_utc,ended_utc,error
// whose first six columns are the station log's: time is ended_utc, else
// started_utc; result is "ok" (verified, written, adopted), "reserved",
// "abandoned", or
// "failed: ERROR" ("failed" with no error) for the rest; sha256 is the
// image's. Each field as CsvField writes it (quoted, or made no formula).
// Lines end in LF.
std::string ExportCsv(const std::vector<LedgerRow> &rows);

// One line per finding, then a count, each ending in LF:
//   duplicate SERIAL: rows ID, ID...
//   unfinished SERIAL: row ID, station STATION, path PATH, since STARTED
//   failed SERIAL: row ID: ERROR
//   gap PATTERN NUMBER: rows ID (STATE), ID (STATE)...
//   gap PATTERN NUMBER: no row
//   gap PATTERN FIRST-LAST: N numbers
//   not listed: duplicates N, unfinished N, failed N, gap ranges N
//     (only when a list was cut at kAuditListed)
//   total: duplicates N, unfinished N, failed N, gaps N (numbers)
// Control characters in a value show as \xNN (ShownText), so a finding stays a line.
std::string AuditText(const AuditReport &report);
