// What the ledger's parts share: the rows' columns and the statements'
// small helpers over odbc::Statement.
#pragma once

#include <string>
#include <vector>

#include "ledger_store.h"
#include "odbc_handles.h"

namespace ledger_sql {

extern const char kColumns[];

std::string NowUtc();

// Rows of a query on qvtool_boards that selects kColumns; at most limit
// (0: all). The statement is gone on return, so the caller may commit.
bool QueryRows(odbc::Connection &c, const std::string &where, const std::vector<odbc::Value> &values, size_t limit,
               std::vector<LedgerRow> *rows, odbc::Error *e);
// A query's first value, a number or NULL (also when there is no row).
bool QueryNumber(odbc::Connection &c, const std::string &sql, const std::vector<odbc::Value> &values,
                 int64_t *number, bool *null, odbc::Error *e);
// A statement that changes rows; *count the rows it changed, when asked.
bool Change(odbc::Connection &c, const std::string &sql, const std::vector<odbc::Value> &values, int64_t *count,
            odbc::Error *e);

// The first text field of row holding a C0, DEL or C1 control character,
// or nullptr: a ledger's text reaches parts and terminals.
const char *ControlField(const LedgerRow &row);

}  // namespace ledger_sql
