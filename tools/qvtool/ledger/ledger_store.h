// The ledger: serial numbers and board records that the stations of a line
// share in one database through ODBC (tried with SQLite3 and PostgreSQL).
//
// Tables (LedgerTablesSql; `qvtool ledger init` makes them, or a DBA does):
//   qvtool_series(pattern TEXT PRIMARY KEY, next_number BIGINT NOT NULL,
//                 first_number BIGINT NOT NULL DEFAULT 1)
//     one series per serial pattern, the number it starts at and the next
//     one it hands out;
//   qvtool_free_numbers(pattern TEXT, number BIGINT, PRIMARY KEY(pattern, number))
//     numbers given back (they never reached a part), handed out again
//     (smallest first) before new ones;
//   qvtool_boards(id, pattern, number, serial, station, device, device_path,
//                 image_sha256, backup_sha256, words_written, state, error,
//                 started_utc, ended_utc, attempt_of)
//     one row per attempt on a board, never overwritten but for its state
//     moving on once. attempt_of is 0 on the row that took the number, and
//     that row's id on every later attempt on the same part. States:
//     reserved (being written, or its run ended first), verified (written
//     and read back), written (not read back: --no-verify, or a later run
//     found the part holding it), adopted (the part held it; nothing to
//     write), failed (the part may hold it), released (the part does not:
//     the number went back), abandoned (closed by hand, with the reason).
//     Times are YYYY-MM-DDTHH:MM:SSZ (UTC, the station's clock); a field
//     without a value holds "".
//   qvtool_stations(station TEXT PRIMARY KEY, holder TEXT, heartbeat_utc TEXT)
//     on SQLite, the lease of each station name a live run holds (on
//     PostgreSQL an advisory lock of the run's session does it);
//   qvtool_notes(id, at_utc, station, pattern, number, note)
//     what was done by hand: series started, reservations closed.
//   Unique indexes over the rows that took a number and hold it (attempt_of
//   = 0, not released): one per (pattern, number), one per serial text
//   whatever the pattern. The database keeps both, whatever writes it.
//
// Every call is one transaction, committed (or rolled back) before it
// returns, reads too. A Ledger is one connection, for one thread at a time.
// Opening runs no DDL when the tables are there: a station needs row rights
// only. Error texts name the driver, the SQLSTATE and the driver's text,
// never the password.
//
// Timeouts: SQLite waits Timeout= ms (10000 when the string names none) for
// another station's transaction; PostgreSQL sessions get lock_timeout 10 s
// and statement_timeout 30 s.
//
// Text is UTF-8 throughout, whatever the process's locale: values travel
// as UTF-16, the connection string as UTF-8 (see odbc::Connection::Connect).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a station is about to write, and with what.
struct Attempt {
  std::string pattern;  // the serial pattern, e.g. SN{n:04}
  std::string station;
  std::string device;      // the device's name
  std::string devicePath;  // where it is plugged in
  std::string imageSha256;
  std::string backupSha256;
};

struct LedgerRow {
  int64_t id = 0;
  std::string pattern;
  int64_t number = 0;
  std::string serial;
  std::string station;
  std::string device;
  std::string devicePath;
  std::string imageSha256;
  std::string backupSha256;
  int wordsWritten = 0;
  std::string state;
  std::string error;
  std::string startedUtc;
  std::string endedUtc;
  int64_t attemptOf = 0;  // 0: the row took the number
};

// What the audit finds; each list holds at most kAuditListed entries, the
// counts say how many there are.
struct AuditReport {
  // One serial held by more than one part's rows (chains of attempts).
  struct Duplicate {
    std::string serial;
    std::vector<LedgerRow> rows;
  };
  // Numbers first..last of a series that no settled row holds and that are
  // not free to hand out; rows: those that had first, when first == last.
  struct Gap {
    std::string pattern;
    int64_t number = 0;  // the first
    int64_t last = 0;
    std::vector<LedgerRow> rows;
  };
  std::vector<Duplicate> duplicates;  // by serial
  std::vector<LedgerRow> unfinished;  // state reserved, by id
  std::vector<LedgerRow> failures;    // state failed, by id
  std::vector<Gap> gaps;              // by pattern, then number
  int64_t duplicateCount = 0, unfinishedCount = 0, failureCount = 0;
  int64_t gapRanges = 0, gapNumbers = 0;
};
constexpr size_t kAuditListed = 100;

// What the line page shows, read from the ledger at one time `now`: each
// station's results counted by their ended_utc (UTC text compares as
// time), the last hour and the hours of the chart as rolling windows of
// 3600 s ending now, today from 00:00:00Z of now's UTC date. Lists bounded
// like the audit's (kAuditListed; kLineFailures reasons).
constexpr int kLineHours = 12;
constexpr size_t kLineFailures = 10;
struct LineReport {
  struct Station {
    std::string station;
    int64_t verifiedToday = 0, failedToday = 0, verifiedLastHour = 0, failedLastHour = 0;
    int64_t perHour[kLineHours] = {};  // verified, oldest hour first; the last one ends now
  };
  struct Pattern {
    std::string pattern;
    int64_t next = 0;       // what the next reservation takes: the smallest free number, else next_number
    int64_t abandoned = 0;  // its rows closed by hand
  };
  struct Failure {
    std::string reason;  // the row's error
    int64_t count = 0;
  };
  std::vector<Station> stations;   // those with a result in the chart's hours or today, by name
  std::vector<Pattern> patterns;   // by pattern
  std::vector<Failure> failures;   // today's, most frequent first
  std::vector<LedgerRow> abandoned;  // newest first
  int64_t abandonedCount = 0;
  AuditReport audit;  // duplicates, open reservations (unfinished), gaps
};

// True when the ledger is wrong: a duplicate, or a reservation never settled.
bool AuditFails(const AuditReport &report);

// The statements that make the tables, one per entry, for SQLite or for
// PostgreSQL (what `ledger init --print-sql` shows a DBA).
std::vector<std::string> LedgerTablesSql(bool sqlite);

namespace odbc {
class Connection;
struct Error;
}

class Ledger {
 public:
  // The serial for a number; false (with why) stops the reservation.
  using SerialOf = std::function<bool(uint64_t number, std::string *serial, std::string *why)>;

  // Connects. A ledger with no tables at all gets them when makeMissing
  // (the first station on a fresh SQLite file); else, and when only some
  // are there, the error says to run `qvtool ledger init`.
  static std::unique_ptr<Ledger> Open(const std::string &connection, std::string *error, bool makeMissing = true);
  // Makes whatever tables and indexes are missing.
  static bool Init(const std::string &connection, std::string *error);
  ~Ledger();

  bool sqlite() const { return sqlite_; }

  // Holds the station's name for this connection's life: false, with who
  // holds it, when a live run does. On SQLite a lease row, renewed by
  // RenewStation, taken over once 60 s stale or when its holder's process
  // on this host has ended.
  bool HoldStation(const std::string &station, const std::string &host, int64_t pid, std::string *error);
  // Renews the lease (SQLite); nothing to do on PostgreSQL.
  bool RenewStation(std::string *error);
  void LetStationGo();

  // Takes the pattern's smallest free number, else its next one, and
  // records a reserved row for it, started now. Refused when the serial is
  // held already, under any pattern: the message names that row.
  bool Reserve(const Attempt &attempt, const SerialOf &serialOf, LedgerRow *row, std::string *error);
  // The newest row, any pattern, of a part holding serial: the last row of
  // the newest chain that took it and did not give it back.
  bool FindSerial(const std::string &serial, LedgerRow *row, bool *found, std::string *error);
  // A new attempt on the part whose last row is last: a reserved row of the
  // same number and serial. If last is still reserved (its run ended first)
  // it is settled as written. Refused when last is no longer the chain's
  // last row.
  bool Follow(const LedgerRow &last, const Attempt &attempt, LedgerRow *row, std::string *error);
  // Settles a reserved row as verified, written, adopted or failed, ended now.
  bool Finish(int64_t id, const std::string &state, int wordsWritten, const std::string &why, std::string *error);
  // Gives a reserved row's number back: released, with why, ended now. Only
  // a row that took its number.
  bool Release(int64_t id, const std::string &why, std::string *error);
  // Closes the open reservation of serial by hand: abandoned with reason;
  // noted. Its number stays taken.
  bool Abandon(const std::string &serial, const std::string &reason, const std::string &station, LedgerRow *row,
               std::string *error);
  // Starts pattern's series at first (no number of it taken yet, or first
  // past every one taken); noted.
  bool StartSeries(const std::string &pattern, int64_t first, const std::string &station, std::string *error);
  // Every row, by id.
  bool Rows(std::vector<LedgerRow> *rows, std::string *error);
  bool Audit(AuditReport *report, std::string *error);
  // The line page's figures at now (seconds since the epoch, UTC); reads only.
  bool Line(int64_t now, LineReport *report, std::string *error);
  // Every row of serial, any pattern and state, by id (at most kAuditListed).
  bool SerialRows(const std::string &serial, std::vector<LedgerRow> *rows, std::string *error);

  // From another thread: stops the statement the connection is running (a
  // wait for a lock another session holds), which then fails.
  void Cancel();

  // Whether the last failure was the connection's (lost, or cut by the
  // server): a new Ledger may do what this one could not.
  bool lost() const { return lost_; }

 private:
  Ledger(std::unique_ptr<odbc::Connection> connection, bool sqlite);
  // Rolls back and words the error as "ledger: WHAT: DETAIL".
  bool Fail(const std::string &what, const std::string &detail, std::string *error);
  // The same for a driver's error, noting whether the connection was lost.
  bool Fail(const std::string &what, const odbc::Error &e, std::string *error);

  std::unique_ptr<odbc::Connection> connection_;
  bool sqlite_ = false;
  bool lost_ = false;
  std::string station_, holder_;  // the lease held, if any
};
