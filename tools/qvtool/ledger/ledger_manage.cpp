// The ledger's station leases, what is done to it by hand, and its audit.
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <cerrno>
#endif

#include "ledger_rows.h"
#include "ledger_store.h"
#include "odbc_handles.h"

using namespace ledger_sql;

namespace {

// A lease not renewed for this long belongs to a run that is gone.
constexpr int64_t kLeaseStale = 60;
// Advisory locks are the database's, not the schema's: the keys are the
// ledger's schema and the station's name.
const char kStationLock[] =
    "SELECT CASE WHEN pg_try_advisory_lock(hashtext('qvtool ' || current_schema()), hashtext(?)) THEN 1 ELSE 0 END";

// Whole seconds of this machine's clock. Stations that share a database compare each other's
// heartbeats with it, so their clocks must roughly agree.
int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Whether process pid of this machine still runs.
bool Alive(int64_t pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Being denied access still proves that the process exists, so it counts as running.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
#else
  // Signal 0 delivers nothing and only tests that the process exists; EPERM means it does, under
  // another user. Zero and negative values would address process groups, and zero is also what
  // unreadable holder text parses to.
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#endif
}

}  // namespace

bool Ledger::HoldStation(const std::string &station, const std::string &host, int64_t pid, std::string *error) {
  const std::string what = "station " + station;
  const std::string holder = host + " pid " + std::to_string(pid);
  odbc::Connection &c = *connection_;
  odbc::Error e;
  auto refuse = [&](const std::string &who) {
    return Fail(what, "in use by a live run (" + who +
                          "): two stations may not share a name; give this one its own with --station",
                error);
  };
  // On PostgreSQL the session's lock decides. The try form answers at once instead of waiting, and
  // a session lock outlives the commit below, lasting until it is unlocked or the connection ends.
  if (!sqlite_) {
    int64_t got = 0;
    bool null = true;
    if (!QueryNumber(c, kStationLock, {station}, &got, &null, &e)) return Fail(what, e, error);
    if (got != 1) {
      std::vector<std::string> who;
      odbc::Statement st(c);
      // The row only tells who holds the name; this wording stands when no row can be read.
      std::string text = "another session holds its lock", since;
      bool row = false;
      if (st.Execute("SELECT holder, since_utc FROM qvtool_stations WHERE station = ?", {station}, &e) &&
          st.Fetch(&row, &e) && row && st.Text(1, &text, &e) && st.Text(2, &since, &e))
        text += ", since " + since;
      return refuse(text);
    }
  }
  int64_t count = 0;
  // A write first: SQLite's lock for the look that follows.
  if (!Change(c, "UPDATE qvtool_stations SET station = station WHERE station = ?", {station}, &count, &e))
    return Fail(what, e, error);
  // A count of 0 means nobody has a row for this name, so there is no holder to look at and the
  // row is inserted below.
  if (count == 1 && sqlite_) {
    odbc::Statement st(c);
    std::string other, since;
    int64_t beat = 0;
    bool row = false;
    if (!st.Execute("SELECT holder, since_utc, heartbeat FROM qvtool_stations WHERE station = ?", {station}, &e) ||
        !st.Fetch(&row, &e) || (row && (!st.Text(1, &other, &e) || !st.Text(2, &since, &e) || !st.Int64(3, &beat, &e))))
      return Fail(what, e, error);
    // "HOST pid N": on this machine the process itself says whether it lives.
    const std::string mine = host + " pid ";
    // A heartbeat 59 s old is live, one 60 s old is stale. For a fresh one written on this host,
    // "HOST pid 42" is parsed for its 42 and the process is asked, so a crashed run's name is free
    // at once. The process is not asked about a stale lease, which is taken over either way.
    bool live = Now() - beat < kLeaseStale;
    if (live && other.compare(0, mine.size(), mine) == 0) live = Alive(std::atoll(other.c_str() + mine.size()));
    // The same host and pid may take its own lease again, which just refreshes it.
    if (row && other != holder && live) return refuse(other + ", since " + since);
  }
  // The station comes last so that one list fits both statements: it is the UPDATE's WHERE value
  // and the INSERT's last column.
  const std::vector<odbc::Value> values = {holder, NowUtc(), Now(), station};
  if (!(count == 1 ? Change(c, "UPDATE qvtool_stations SET holder = ?, since_utc = ?, heartbeat = ? WHERE station = ?",
                            values, nullptr, &e)
                   : Change(c, "INSERT INTO qvtool_stations (holder, since_utc, heartbeat, station) VALUES (?, ?, ?, ?)",
                            values, nullptr, &e)) ||
      !c.Commit(&e))
    return Fail(what, e, error);
  // Remembered only after the commit: RenewStation and LetStationGo act on these two, and must not
  // touch a lease that was never stored.
  station_ = station;
  holder_ = holder;
  return true;
}

bool Ledger::RenewStation(std::string *error) {
  if (station_.empty()) return true;
  odbc::Error e;
  int64_t count = 0;
  // Matching the holder as well as the station keeps a run that was taken over from refreshing its
  // successor's lease. It then changes no row, which is reported below as the lease being lost.
  if (!Change(*connection_, "UPDATE qvtool_stations SET heartbeat = ? WHERE station = ? AND holder = ?",
              {Now(), station_, holder_}, &count, &e) ||
      !connection_->Commit(&e))
    return Fail("cannot renew station " + station_, e, error);
  if (count != 1) return Fail("station " + station_, "another run took its lease", error);
  return true;
}

void Ledger::LetStationGo() {
  if (station_.empty()) return;
  odbc::Error e;
  // Only this run's own row is deleted, so a successor's lease survives. Errors are dropped: a row
  // left behind on SQLite goes stale after kLeaseStale seconds anyway.
  if (Change(*connection_, "DELETE FROM qvtool_stations WHERE station = ? AND holder = ?", {station_, holder_},
             nullptr, &e))
    connection_->Commit(&e);
  // Ends the transaction when the delete or its commit failed; after a good commit there is
  // nothing left to undo.
  connection_->Rollback();
  station_.clear();
}

bool Ledger::Abandon(const std::string &serial, const std::string &reason, const std::string &station,
                     LedgerRow *row, std::string *error) {
  const std::string what = "cannot close " + serial;
  odbc::Connection &c = *connection_;
  odbc::Error e;
  int64_t count = 0;
  // Taken once, because the same text is stored as ended_utc, used to find the closed row again,
  // and written to the note.
  const std::string now = NowUtc();
  // The state in the WHERE is the guard: a reservation that its run has settled in the meantime no
  // longer matches, and the count of 0 is refused below.
  if (!Change(c, "UPDATE qvtool_boards SET state = 'abandoned', error = ?, ended_utc = ? "
                 "WHERE serial = ? AND state = 'reserved'",
              {"closed by hand at " + station + ": " + reason, now, serial}, &count, &e))
    return Fail(what, e, error);
  if (count == 0) return Fail(what, "no open reservation holds it", error);
  std::vector<LedgerRow> rows;
  if (!QueryRows(c, "WHERE serial = ? AND state = 'abandoned' AND ended_utc = ? ORDER BY id DESC", {serial, now}, 1,
                 &rows, &e) ||
      rows.empty())
    return Fail(what, rows.empty() ? std::string("the row vanished") : e.Describe(), error);
  // The note shares the transaction with the state change, so a reservation is not closed without
  // its record. The number is not given back, and the audit shows it as a gap unless another row
  // of it is settled.
  if (!Change(c, "INSERT INTO qvtool_notes (at_utc, station, pattern, number, note) VALUES (?, ?, ?, ?, ?)",
              {now, station, rows[0].pattern, rows[0].number,
               "closed " + serial + " (row " + std::to_string(rows[0].id) + "): " + reason},
              nullptr, &e) ||
      !c.Commit(&e))
    return Fail(what, e, error);
  *row = rows[0];
  return true;
}

bool Ledger::StartSeries(const std::string &pattern, int64_t first, const std::string &station, std::string *error) {
  const std::string what = "cannot start " + pattern + " at " + std::to_string(first);
  odbc::Connection &c = *connection_;
  odbc::Error e;
  if (first < 1) return Fail(what, "a series starts at 1 or more", error);
  int64_t count = 0, next = 0;
  bool null = true;
  // Setting the number to itself changes nothing but locks the series before it is looked at, so
  // no other station can reserve from it until the commit. Its count also tells whether the series
  // exists.
  if (!Change(c, "UPDATE qvtool_series SET next_number = next_number WHERE pattern = ?", {pattern}, &count, &e) ||
      !QueryNumber(c, "SELECT next_number FROM qvtool_series WHERE pattern = ?", {pattern}, &next, &null, &e))
    return Fail(what, e, error);
  int64_t taken = 0;
  // Reset because the query above used the same flag. It stays true when there is no series, and
  // MAX over no rows is NULL too, so both cases pass the check below.
  null = true;
  if (count == 1 &&
      !QueryNumber(c, "SELECT MAX(number) FROM qvtool_boards WHERE pattern = ?", {pattern}, &taken, &null, &e))
    return Fail(what, e, error);
  // With 41 the highest number on any row, whatever its state, a start at 41 is refused and one at
  // 42 is accepted.
  if (!null && taken >= first)
    return Fail(what, "number " + std::to_string(taken) + " of it is taken: a series never goes back", error);
  // A series that has handed out numbers moves on past them: the numbers
  // skipped stay in its range, one gap the audit shows.
  const bool fresh = null;
  bool changed = false;
  if (count == 0) {
    changed = Change(c, "INSERT INTO qvtool_series (next_number, first_number, pattern) VALUES (?, ?, ?)",
                     {first, first, pattern}, nullptr, &e);
  } else if (fresh) {
    // No board has a number of this pattern yet, so the range itself moves and the numbers before
    // first do not count as a gap.
    changed = Change(c, "UPDATE qvtool_series SET next_number = ?, first_number = ? WHERE pattern = ?",
                     {first, first, pattern}, nullptr, &e);
  } else {
    // Keeping first_number is what leaves the skipped numbers in range: with 1 to 41 settled and a
    // start at 100, the audit shows 42-99, 58 numbers.
    changed = Change(c, "UPDATE qvtool_series SET next_number = ? WHERE pattern = ?", {first, pattern}, nullptr, &e);
  }
  if (!changed ||
      !Change(c, "INSERT INTO qvtool_notes (at_utc, station, pattern, number, note) VALUES (?, ?, ?, ?, ?)",
              {NowUtc(), station, pattern, first, "series " + pattern + " starts at " + std::to_string(first)},
              nullptr, &e) ||
      !c.Commit(&e))
    return Fail(what, e, error);
  return true;
}
