// The audit, computed by the database: its lists bounded (kAuditListed),
// whatever the tables hold, and its gaps as ranges.
#include "ledger_rows.h"
#include "ledger_store.h"
#include "odbc_handles.h"

using namespace ledger_sql;

namespace {

// The isolation an audit reads under when the driver offers it: all the
// tables as of one moment, not a reservation seen half.
const SQLULEN kAuditIsolation = SQL_TXN_REPEATABLE_READ;
// Rows shown per duplicate serial or single gap.
constexpr size_t kRowsEach = 10;

// Serials held by more than one part: rows not released, in more than one
// chain of attempts.
const char kDuplicates[] =
    "FROM (SELECT serial FROM qvtool_boards WHERE state <> 'released' AND serial <> '' GROUP BY serial "
    "HAVING COUNT(DISTINCT CASE WHEN attempt_of = 0 THEN id ELSE attempt_of END) > 1) d";

// Gaps: each series' range [lo, next) less the numbers a settled row holds
// and the free ones, as ranges between neighbouring marks. (after - number
// rather than number + 1: a planted next_number at the largest BIGINT must
// not overflow.)
const char kGaps[] =
    "WITH b AS (SELECT pattern, CASE WHEN first_number < 1 THEN 1 ELSE first_number END AS lo, "
    "next_number AS hi FROM qvtool_series WHERE next_number > first_number AND next_number > 1), "
    "c AS (SELECT pattern, number FROM qvtool_boards WHERE state IN ('verified', 'written', 'adopted') "
    "UNION SELECT pattern, number FROM qvtool_free_numbers), "
    "m AS (SELECT b.pattern, c.number FROM b JOIN c ON c.pattern = b.pattern AND c.number >= b.lo AND c.number < b.hi "
    "UNION SELECT pattern, lo - 1 FROM b UNION SELECT pattern, hi FROM b), "
    "o AS (SELECT pattern, number, LEAD(number) OVER (PARTITION BY pattern ORDER BY number) AS after FROM m) ";

bool Count(odbc::Connection &c, const std::string &sql, int64_t *n, odbc::Error *e) {
  bool null = true;
  if (!QueryNumber(c, sql, {}, n, &null, e)) return false;
  if (null) *n = 0;
  return true;
}

bool ReadAudit(odbc::Connection &c, AuditReport *r, odbc::Error *e) {
  const std::string limit = " LIMIT " + std::to_string(kAuditListed);
  if (!Count(c, std::string("SELECT COUNT(*) ") + kDuplicates, &r->duplicateCount, e)) return false;
  {
    odbc::Statement st(c);
    if (!st.Execute(std::string("SELECT serial ") + kDuplicates + " ORDER BY serial" + limit, {}, e)) return false;
    for (bool more = true;;) {
      if (!st.Fetch(&more, e)) return false;
      if (!more) break;
      AuditReport::Duplicate d;
      if (!st.Text(1, &d.serial, e)) return false;
      r->duplicates.push_back(d);
    }
  }
  for (AuditReport::Duplicate &d : r->duplicates) {
    if (!QueryRows(c, "WHERE serial = ? AND state <> 'released' ORDER BY id", {d.serial}, kRowsEach, &d.rows, e))
      return false;
  }
  if (!Count(c, "SELECT COUNT(*) FROM qvtool_boards WHERE state = 'reserved'", &r->unfinishedCount, e) ||
      !QueryRows(c, "WHERE state = 'reserved' ORDER BY id" + limit, {}, 0, &r->unfinished, e) ||
      !Count(c, "SELECT COUNT(*) FROM qvtool_boards WHERE state = 'failed'", &r->failureCount, e) ||
      !QueryRows(c, "WHERE state = 'failed' ORDER BY id" + limit, {}, 0, &r->failures, e))
    return false;
  {
    odbc::Statement st(c);
    bool row = false;
    if (!st.Execute(std::string(kGaps) + "SELECT COUNT(*), SUM(after - number - 1) FROM o WHERE after - number > 1",
                    {}, e) ||
        !st.Fetch(&row, e))
      return false;
    bool null = false;
    if (row && (!st.Int64(1, &r->gapRanges, e) || !st.Int64(2, &r->gapNumbers, e, &null))) return false;
  }
  {
    odbc::Statement st(c);
    if (!st.Execute(std::string(kGaps) +
                        "SELECT pattern, number + 1, after - 1 FROM o WHERE after - number > 1 ORDER BY pattern, number" +
                        limit,
                    {}, e))
      return false;
    for (bool more = true;;) {
      if (!st.Fetch(&more, e)) return false;
      if (!more) break;
      AuditReport::Gap g;
      if (!st.Text(1, &g.pattern, e) || !st.Int64(2, &g.number, e) || !st.Int64(3, &g.last, e)) return false;
      r->gaps.push_back(g);
    }
  }
  for (AuditReport::Gap &g : r->gaps) {
    if (g.number == g.last &&
        !QueryRows(c, "WHERE pattern = ? AND number = ? ORDER BY id", {g.pattern, g.number}, kRowsEach, &g.rows, e))
      return false;
  }
  return true;
}

}  // namespace

bool Ledger::Audit(AuditReport *report, std::string *error) {
  odbc::Connection &c = *connection_;
  odbc::Error e;
  // Drivers that know no such level read as they always do (SQLite's
  // transactions see one moment anyway).
  SQLULEN before = 0;
  const bool isolated = c.Isolation(&before, nullptr) && before != kAuditIsolation &&
                        c.SetIsolation(kAuditIsolation, nullptr);
  *report = AuditReport();
  const bool ok = ReadAudit(c, report, &e) && c.Commit(&e);
  if (!ok) Fail("cannot audit", e, error);
  if (isolated) c.SetIsolation(before, nullptr);
  return ok;
}
