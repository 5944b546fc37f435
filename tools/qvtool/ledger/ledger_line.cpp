// The line page's figures, computed by the database like the audit's and
// as bounded: one grouped statement for the stations, whatever the table
// holds. Only SELECTs, so that a read-only role serves the page.
#include <algorithm>
#include <ctime>

#include "ledger_rows.h"
#include "ledger_store.h"
#include "odbc_handles.h"
#include "utc_text.h"

using namespace ledger_sql;

namespace {

// "SUM(CASE WHEN state = 'S' AND ended_utc >= ? [AND ended_utc < ?] ...)"
std::string Counted(const char *state, bool bounded) {
  // Begins with a comma because it is appended to a select list already begun. Each comparison is
  // a placeholder: an open column takes one value, a bounded one two, the lower bound first, and
  // the caller must push them in the order the columns are added.
  return std::string(", SUM(CASE WHEN state = '") + state + "' AND ended_utc >= ?" +
         (bounded ? " AND ended_utc < ?" : "") + " THEN 1 ELSE 0 END)";
}

bool ReadStations(odbc::Connection &c, int64_t now, LineReport *r, odbc::Error *e) {
  // Both cutoffs are text in the form ended_utc is stored in, so the database can compare them as
  // strings. The day's start is the date part of now with midnight put after it.
  const std::string today = UtcText(now).substr(0, 10) + "T00:00:00Z";
  const std::string lastHour = UtcText(now - 3600);
  std::string sql = "SELECT station" + Counted("verified", false) + Counted("failed", false) +
                    Counted("verified", false) + Counted("failed", false);
  std::vector<odbc::Value> values = {today, today, lastHour, lastHour};
  for (int hour = 0; hour < kLineHours; ++hour) {
    const bool last =
        hour == kLineHours - 1;  // open-ended: a station's clock a little ahead still counts
    sql += Counted("verified", !last);
    // With 12 hours, hour 0 runs from 12 to 11 hours before now and hour 10 from 2 to 1. The lower
    // bound is inclusive and the upper is not, so a result on a boundary counts once, in the later
    // hour.
    values.push_back(UtcText(now - int64_t(kLineHours - hour) * 3600));
    if (!last) values.push_back(UtcText(now - int64_t(kLineHours - hour - 1) * 3600));
  }
  // The WHERE must let in all that any column counts, so it takes the earlier start. At 09:00 the
  // chart reaches back to 21:00 the day before; at 15:00 midnight is earlier than the chart's
  // 03:00. Bound last, as its placeholder follows the select list.
  const std::string since = std::min(today, UtcText(now - int64_t(kLineHours) * 3600));
  values.push_back(since);
  sql +=
      " FROM qvtool_boards WHERE state IN ('verified', 'failed') AND ended_utc >= ? GROUP BY "
      "station "
      "ORDER BY station LIMIT " +
      std::to_string(kAuditListed);
  odbc::Statement st(c);
  if (!st.Execute(sql, values, e)) return false;
  for (bool more = true;;) {
    if (!st.Fetch(&more, e)) return false;
    if (!more) return true;
    LineReport::Station s;
    // The targets stand in the order of the select list. Column 1 is the station, so field i is
    // read from column i + 2: with 12 hours, columns 2 to 17. A sum added to the SQL needs its
    // place here too.
    int64_t *fields[4 + kLineHours] = {&s.verifiedToday, &s.failedToday, &s.verifiedLastHour,
                                       &s.failedLastHour};
    for (int hour = 0; hour < kLineHours; ++hour) fields[4 + hour] = &s.perHour[hour];
    if (!st.Text(1, &s.station, e)) return false;
    for (SQLUSMALLINT i = 0; i < 4 + kLineHours; ++i) {
      if (!st.Int64(i + 2, fields[i], e)) return false;
    }
    r->stations.push_back(s);
  }
}

bool ReadPatterns(odbc::Connection &c, LineReport *r, odbc::Error *e) {
  odbc::Statement st(c);
  // With 7 and 12 free and next_number 40 this gives 7; with none free, 40. Subqueries instead of
  // joins keep a series that has no free number and no board, and do not multiply its counts.
  if (!st.Execute(
          "SELECT s.pattern, COALESCE((SELECT MIN(f.number) FROM qvtool_free_numbers f "
          "WHERE f.pattern = s.pattern), s.next_number), (SELECT COUNT(*) FROM qvtool_boards b "
          "WHERE b.pattern = s.pattern AND b.state = 'abandoned') FROM qvtool_series s ORDER BY "
          "s.pattern "
          "LIMIT " +
              std::to_string(kAuditListed),
          {}, e))
    return false;
  for (bool more = true;;) {
    if (!st.Fetch(&more, e)) return false;
    if (!more) return true;
    LineReport::Pattern p;
    if (!st.Text(1, &p.pattern, e) || !st.Int64(2, &p.next, e) || !st.Int64(3, &p.abandoned, e))
      return false;
    r->patterns.push_back(p);
  }
}

bool ReadFailures(odbc::Connection &c, int64_t now, LineReport *r, odbc::Error *e) {
  odbc::Statement st(c);
  // Equal counts fall back to the error text, so ties are cut at the limit the same way each time.
  if (!st.Execute(
          "SELECT error, COUNT(*) FROM qvtool_boards WHERE state = 'failed' AND ended_utc >= ? "
          "GROUP BY error ORDER BY COUNT(*) DESC, error LIMIT " +
              std::to_string(kLineFailures),
          {UtcText(now).substr(0, 10) + "T00:00:00Z"}, e))
    return false;
  for (bool more = true;;) {
    if (!st.Fetch(&more, e)) return false;
    if (!more) return true;
    LineReport::Failure f;
    if (!st.Text(1, &f.reason, e) || !st.Int64(2, &f.count, e)) return false;
    r->failures.push_back(f);
  }
}

}  // namespace

bool Ledger::Line(int64_t now, LineReport *report, std::string *error) {
  *report = LineReport();
  // Audit ends its own transaction, so the figures read after it belong to a second one and may be
  // of a slightly later moment.
  if (!Audit(&report->audit, error)) return false;
  odbc::Connection &c = *connection_;
  odbc::Error e;
  bool null = false;
  const bool ok = ReadStations(c, now, report, &e) && ReadPatterns(c, report, &e) &&
                  ReadFailures(c, now, report, &e) &&
                  QueryNumber(c, "SELECT COUNT(*) FROM qvtool_boards WHERE state = 'abandoned'", {},
                              &report->abandonedCount, &null, &e) &&
                  QueryRows(c, "WHERE state = 'abandoned' ORDER BY id DESC", {}, kAuditListed,
                            &report->abandoned, &e) &&
                  c.Commit(&e);
  return ok || Fail("cannot read the line", e, error);
}

bool Ledger::SerialRows(const std::string &serial, std::vector<LedgerRow> *rows,
                        std::string *error) {
  // QueryRows appends, and counts what the vector already holds against its limit: rows left from
  // an earlier call would shorten this result.
  rows->clear();
  odbc::Error e;
  if (!QueryRows(*connection_, "WHERE serial = ? ORDER BY id", {serial}, kAuditListed, rows, &e) ||
      !connection_->Commit(&e))
    return Fail("cannot read " + serial, e, error);
  return true;
}
