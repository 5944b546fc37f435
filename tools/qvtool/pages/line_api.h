// The line page's JSON: GET /api/line and GET /api/boards/SERIAL (the man
// page lists every field). Text from the ledger goes in as JSON strings,
// bytes that are not UTF-8 as U+FFFD.
#pragma once

#include <string>
#include <vector>

#include "ledger_store.h"

// {"stations":[...],"patterns":[...],"duplicates":[...],"open":[...],
//  "abandoned":[...],"failures":[...]}
std::string LineJson(const LineReport &report);
// {"serial":SERIAL,"rows":[ROW...]}
std::string BoardsJson(const std::string &serial, const std::vector<LedgerRow> &rows);
