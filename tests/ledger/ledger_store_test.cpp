// The ledger's transactions against real databases: each case runs on a
// SQLite3 file and on the private PostgreSQL server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ledger_databases.h"
#include "ledger_report.h"
#include "ledger_store.h"
#include "odbc_handles.h"

namespace {

const char kPattern[] = "SN{n:04}";

// What qvtool's pattern does for SN{n:04}.
bool Serial(uint64_t n, std::string *serial, std::string *) {
  // 7 becomes SN0007, while 12345 stays SN12345: the size test keeps the unsigned subtraction from
  // wrapping once there are more than four digits.
  std::string digits = std::to_string(n);
  *serial = "SN" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
  return true;
}

// Device and both hashes are fixed, so a test varies just the station, the path and the pattern.
Attempt At(const std::string &station, const std::string &path, const std::string &pattern = kPattern) {
  return Attempt{pattern, station, "QV-2000", path, "aa11", "bb22"};
}

// Gives each test an empty database and one open ledger on it. The helpers expect their ledger
// call to succeed and hand back its result, so a test that wants a refusal calls ledger_ directly.
// They use EXPECT, not ASSERT: after a failure the test goes on with a default row or an empty
// list.
class LedgerStore : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    bool skip = false;
    std::string why;
    // Skipping or failing here makes gtest leave out the test body, so no test starts without an
    // open ledger.
    if (!db_.Make(GetParam(), &skip, &why)) {
      if (skip) GTEST_SKIP() << why;
      FAIL() << why;
    }
    ledger_ = Open();
    ASSERT_TRUE(ledger_);
  }

  // Each call opens one more ledger on the same database, which lets a test play a second station
  // beside ledger_. A successful open must also leave the error text empty.
  std::unique_ptr<Ledger> Open() {
    std::string error;
    std::unique_ptr<Ledger> ledger = Ledger::Open(db_.connection(), &error);
    EXPECT_TRUE(ledger) << error;
    EXPECT_EQ(error, "");
    return ledger;
  }

  LedgerRow Reserve(const Attempt &attempt) {
    LedgerRow row;
    std::string error;
    EXPECT_TRUE(ledger_->Reserve(attempt, Serial, &row, &error)) << error;
    return row;
  }

  // Reports 512 words written whatever the state; FailedNumbersAreNotReusedAndShowAsGaps reads
  // that count back.
  void Finish(int64_t id, const std::string &state, const std::string &why = "") {
    std::string error;
    EXPECT_TRUE(ledger_->Finish(id, state, 512, why, &error)) << error;
  }

  void Release(int64_t id, const std::string &why) {
    std::string error;
    EXPECT_TRUE(ledger_->Release(id, why, &error)) << error;
  }

  std::vector<LedgerRow> Rows() {
    std::vector<LedgerRow> rows;
    std::string error;
    EXPECT_TRUE(ledger_->Rows(&rows, &error)) << error;
    return rows;
  }

  AuditReport Audit() {
    AuditReport report;
    std::string error;
    EXPECT_TRUE(ledger_->Audit(&report, &error)) << error;
    return report;
  }

  // Declared before ledger_ because members are destroyed in reverse order: the ledger is gone
  // before its database is removed.
  TestDatabase db_;
  std::unique_ptr<Ledger> ledger_;
};

// YYYY-MM-DDTHH:MM:SSZ
bool IsUtc(const std::string &t) {
  // A d stands for one digit and every other character must match itself. Just the shape is
  // tested, not the ranges, so 2024-13-99T99:99:99Z would pass.
  const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
  if (t.size() != shape.size()) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (shape[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != shape[i]) return false;
  }
  return true;
}

TEST_P(LedgerStore, ReservesOneTwoThreeAndKeepsWhatItWasGiven) {
  // The file is where the string says, its name outside ASCII and all.
  if (!db_.file().empty()) {
    EXPECT_TRUE(std::filesystem::exists(db_.file())) << db_.file();
  }
  // Text outside ASCII and CSV's own characters must come back as it went in.
  const Attempt odd{kPattern, "Prüfplatz Ω 3", "QV \"2000\", rev B", "\\\\?\\usb#vid_1234&pid_5678", "c0ffee",
                    "f00d"};
  // Records every number that Reserve passes to the callback, so a number asked for twice or
  // skipped would show up in the list.
  std::vector<uint64_t> asked;
  auto serialOf = [&](uint64_t n, std::string *serial, std::string *why) {
    asked.push_back(n);
    return Serial(n, serial, why);
  };
  std::vector<LedgerRow> made;
  for (int i = 0; i < 3; ++i) {
    LedgerRow row;
    std::string error;
    ASSERT_TRUE(ledger_->Reserve(odd, serialOf, &row, &error)) << error;
    made.push_back(row);
  }
  EXPECT_EQ(asked, (std::vector<uint64_t>{1, 2, 3}));
  // Another pattern is a series of its own.
  EXPECT_EQ(Reserve(At("S2", "p", "LOT{n}")).number, 1);

  std::vector<LedgerRow> rows = Rows();
  // Three rows from the loop and the LOT{n} one. The index comparison with made relies on Rows
  // returning them in the order they were reserved.
  ASSERT_EQ(rows.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    const LedgerRow &r = rows[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.id, made[i].id);
    EXPECT_EQ(r.number, i + 1);
    EXPECT_EQ(r.serial, "SN000" + std::to_string(i + 1));
    EXPECT_EQ(r.pattern, kPattern);
    EXPECT_EQ(r.station, odd.station);
    EXPECT_EQ(r.device, odd.device);
    EXPECT_EQ(r.devicePath, odd.devicePath);
    EXPECT_EQ(r.imageSha256, "c0ffee");
    EXPECT_EQ(r.backupSha256, "f00d");
    EXPECT_EQ(r.state, "reserved");
    EXPECT_EQ(r.wordsWritten, 0);
    EXPECT_TRUE(IsUtc(r.startedUtc)) << r.startedUtc;
    // A fresh reservation has no end time, no error and no words written; those belong to the
    // later Finish or Release.
    EXPECT_EQ(r.endedUtc, "");
    EXPECT_EQ(r.error, "");
    // Reserve hands back the row as stored.
    EXPECT_EQ(made[i].serial, r.serial);
    EXPECT_EQ(made[i].station, r.station);
  }
  EXPECT_LT(rows[0].id, rows[1].id);
  EXPECT_LT(rows[1].id, rows[2].id);
}

TEST_P(LedgerStore, ReleasedNumbersComeBackSmallestFirst) {
  std::vector<LedgerRow> r;
  for (int i = 0; i < 4; ++i) r.push_back(Reserve(At("S1", "p")));
  // r holds the numbers 1 to 4. 3 is released before 2, so getting 2 back first shows that the
  // order of release does not decide. With both taken again the series goes on at 5.
  Release(r[2].id, "operator stopped");
  Release(r[1].id, "no board");
  EXPECT_EQ(Reserve(At("S1", "p")).number, 2);
  EXPECT_EQ(Reserve(At("S1", "p")).number, 3);
  EXPECT_EQ(Reserve(At("S1", "p")).number, 5);

  std::vector<LedgerRow> rows = Rows();
  // Taking a released number again adds a new row and leaves the released one as history: four
  // first reservations and three later ones. rows[1] is therefore still the first holder of number
  // 2.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[1].state, "released");
  EXPECT_EQ(rows[1].error, "no board");
  EXPECT_TRUE(IsUtc(rows[1].endedUtc)) << rows[1].endedUtc;
  // A serial held again after its release is no duplicate.
  AuditReport report = Audit();
  EXPECT_TRUE(report.duplicates.empty());
  // Two of the seven rows are released; the other five hold 1 to 5 and are still open.
  EXPECT_EQ(report.unfinished.size(), 5u);
  EXPECT_EQ(report.gaps.size(), 5u) << AuditText(report);  // 1..5 are all still reserved
}

TEST_P(LedgerStore, FailedNumbersAreNotReusedAndShowAsGaps) {
  LedgerRow first = Reserve(At("S1", "p"));
  Finish(first.id, "failed", "verify: word 0x10 differs");
  LedgerRow second = Reserve(At("S1", "p"));
  // Unlike a released number, a failed one is used up: 1 does not come back and the series moves
  // on to 2.
  EXPECT_EQ(second.number, 2);
  Finish(second.id, "verified");

  AuditReport report = Audit();
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].id, first.id);
  EXPECT_EQ(report.failures[0].error, "verify: word 0x10 differs");
  // The failed row is reported twice, as a failure and as the reason why number 1 has no good
  // board. Number 2 is verified and so is no gap.
  ASSERT_EQ(report.gaps.size(), 1u);
  EXPECT_EQ(report.gaps[0].number, 1);
  ASSERT_EQ(report.gaps[0].rows.size(), 1u);
  EXPECT_EQ(report.gaps[0].rows[0].id, first.id);
  EXPECT_TRUE(report.duplicates.empty());
  EXPECT_TRUE(report.unfinished.empty());
  // A failure and the gap it leaves are listed but do not fail the audit.
  EXPECT_FALSE(AuditFails(report));
  const std::string f = std::to_string(first.id);
  // The whole text is compared, line order included. The database hands out the row id, so the
  // expected lines are built around the one Reserve returned.
  EXPECT_EQ(AuditText(report), "failed SN0001: row " + f + ": verify: word 0x10 differs\n" +
                                   "gap SN{n:04} 1: rows " + f + " (failed)\n" +
                                   "total: duplicates 0, unfinished 0, failed 1, gaps 1\n");
  std::vector<LedgerRow> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].state, "verified");
  EXPECT_EQ(rows[1].wordsWritten, 512);
  EXPECT_TRUE(IsUtc(rows[1].endedUtc)) << rows[1].endedUtc;
}

TEST_P(LedgerStore, ARefusedSerialLeavesNothingBehind) {
  LedgerRow row;
  std::string error;
  // Stands in for a pattern that cannot make a serial. The callback sets just its reason, and
  // Reserve has to return false and carry that reason inside its own error text.
  auto refuse = [](uint64_t, std::string *, std::string *why) {
    *why = "{n:04} has no room";
    return false;
  };
  EXPECT_FALSE(ledger_->Reserve(At("S1", "p"), refuse, &row, &error));
  EXPECT_NE(error.find("{n:04} has no room"), std::string::npos) << error;
  EXPECT_TRUE(Rows().empty());
  // The number was not used up: the series starts where it did.
  EXPECT_EQ(Reserve(At("S1", "p")).number, 1);
}

TEST_P(LedgerStore, AdoptionFindsTheHoldingRowAndTakesItOver) {
  LedgerRow held = Reserve(At("S1", "p1"));
  Finish(held.id, "verified");
  // The first row holds SN0001. This one gets number 2 and gives it back, so SN0002 has a row but
  // nobody holding it.
  LedgerRow gone = Reserve(At("S1", "p1"));
  Release(gone.id, "no board");

  struct Case {
    std::string pattern, serial;
    bool found;
  } cases[] = {
      {kPattern, "SN0001", true},
      {kPattern, "SN0002", false},     // released
      {"LOT{n}", "SN0001", false},     // another pattern's
      {kPattern, "SN0009", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern + " " + c.serial);
    LedgerRow row;
    // Starts as the opposite of the expected answer, so a FindHolding that returns true without
    // setting found fails the check. The FindOpen cases further down do the same.
    bool found = !c.found;
    std::string error;
    ASSERT_TRUE(ledger_->FindHolding(c.pattern, c.serial, &row, &found, &error)) << error;
    EXPECT_EQ(found, c.found);
    if (c.found) {
      EXPECT_EQ(row.id, held.id);
    }
  }

  // Station S2 finds the board already written and adopts it.
  std::string error;
  const Attempt again{kPattern, "S2", "QV-2100", "p9", "dd44", "ee55"};
  // Retake also accepts a finished row. It puts the row back to reserved, replaces station,
  // device, path and both hashes, and clears the end time. Number and serial stay, as they are
  // already on the board, and no second row appears.
  ASSERT_TRUE(ledger_->Retake(held.id, again, &error)) << error;
  std::vector<LedgerRow> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].state, "reserved");
  EXPECT_EQ(rows[0].station, "S2");
  EXPECT_EQ(rows[0].device, "QV-2100");
  EXPECT_EQ(rows[0].devicePath, "p9");
  EXPECT_EQ(rows[0].imageSha256, "dd44");
  EXPECT_EQ(rows[0].backupSha256, "ee55");
  EXPECT_EQ(rows[0].endedUtc, "");
  EXPECT_EQ(rows[0].number, 1);
  EXPECT_EQ(rows[0].serial, "SN0001");
  // An adopted board was not written again, hence 0 words. Finish works here because Retake has
  // just made the row reserved.
  ASSERT_TRUE(ledger_->Finish(held.id, "adopted", 0, "", &error)) << error;

  LedgerRow row;
  bool found = false;
  ASSERT_TRUE(ledger_->FindHolding(kPattern, "SN0001", &row, &found, &error)) << error;
  EXPECT_TRUE(found);
  // An adopted row holds its serial just as a verified one does.
  EXPECT_EQ(row.state, "adopted");
  // Number 1 is adopted and number 2 is free for reuse after its release, so neither counts as a
  // gap.
  EXPECT_TRUE(Audit().gaps.empty());
}

TEST_P(LedgerStore, ADeadStationsReservationIsFoundAndSettled) {
  LedgerRow settled = Reserve(At("S1", "usb-1"));
  // Same station and pattern as the first, on another path: the path alone tells the two boards
  // apart.
  LedgerRow open = Reserve(At("S1", "usb-2"));
  Finish(settled.id, "verified");

  // The first case matches the open row. Each of the others changes one thing, the path, the
  // station or the pattern, and must find nothing. The usb-1 case does have a row, but a finished
  // one.
  struct Case {
    std::string pattern, station, path;
    bool found;
  } cases[] = {
      {kPattern, "S1", "usb-2", true},
      {kPattern, "S1", "usb-1", false},  // verified
      {kPattern, "S2", "usb-2", false},  // another station's
      {"LOT{n}", "S1", "usb-2", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.station + " " + c.path);
    LedgerRow row;
    bool found = !c.found;
    std::string error;
    ASSERT_TRUE(ledger_->FindOpen(c.pattern, c.station, c.path, &row, &found, &error)) << error;
    EXPECT_EQ(found, c.found);
    if (c.found) {
      EXPECT_EQ(row.id, open.id);
    }
  }
  AuditReport report = Audit();
  EXPECT_TRUE(AuditFails(report));
  const std::string o = std::to_string(open.id);
  // One open reservation gives two findings: it is unfinished, and its number 2 is a gap as long
  // as no good board has it. The unfinished line alone is what fails the audit.
  EXPECT_EQ(AuditText(report), "unfinished SN0002: row " + o + ", station S1, path usb-2, since " + open.startedUtc +
                                   "\ngap SN{n:04} 2: rows " + o + " (reserved)\n" +
                                   "total: duplicates 0, unfinished 1, failed 0, gaps 1\n");

  // The restarted station settles it: takes it over, then finishes it.
  std::string error;
  // Retake also takes a row that is still reserved, even for the station and path it already has,
  // so a restarted station needs no special case.
  ASSERT_TRUE(ledger_->Retake(open.id, At("S1", "usb-2"), &error)) << error;
  ASSERT_TRUE(ledger_->Finish(open.id, "failed", 3, "station restarted", &error)) << error;
  LedgerRow row;
  bool found = true;
  // found starts as true here, so the lookup has to clear it.
  ASSERT_TRUE(ledger_->FindOpen(kPattern, "S1", "usb-2", &row, &found, &error)) << error;
  EXPECT_FALSE(found);
  // Number 1 is verified and number 2 failed. That leaves one failure and one gap, and neither
  // fails the audit.
  EXPECT_FALSE(AuditFails(Audit()));
}

// A station that only looked must not hold up the others: on SQLite an
// open read would keep them from committing until their wait runs out.
TEST_P(LedgerStore, ReadsLeaveNothingOpen) {
  LedgerRow row = Reserve(At("S1", "p"));
  // Opened before any read, so the time measured below covers just the Reserve.
  std::unique_ptr<Ledger> other = Open();
  ASSERT_TRUE(other);
  struct Case {
    const char *name;
    std::function<bool(std::string *)> read;
  } cases[] = {
      {"FindHolding",
       [&](std::string *e) {
         bool found = false;
         // Requiring found means that the lookup really fetched a row before the other station
         // writes. It also shows that a row still reserved counts as holding its serial.
         return ledger_->FindHolding(kPattern, "SN0001", &row, &found, e) && found;
       }},
      {"FindOpen",
       [&](std::string *e) {
         bool found = false;
         return ledger_->FindOpen(kPattern, "S1", "p", &row, &found, e) && found;
       }},
      {"Rows",
       [&](std::string *e) {
         std::vector<LedgerRow> rows;
         return ledger_->Rows(&rows, e);
       }},
      {"Audit",
       [&](std::string *e) {
         AuditReport report;
         return ledger_->Audit(&report, e);
       }},
  };
  // ledger_ stays open throughout, so a read it left unfinished would still be in the way when the
  // other station reserves. Each round adds a row for S2, which does not disturb the lookups for
  // SN0001 or for station S1.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(c.read(&error)) << error;
    const auto start = std::chrono::steady_clock::now();
    LedgerRow next;
    EXPECT_TRUE(other->Reserve(At("S2", "q"), Serial, &next, &error)) << error;
    // Reserve could still succeed after a long wait, so its result alone would not show the
    // hold-up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
}

// Makes one row in each of three states, then tries calls that do not fit them. Finish takes just
// the three end states and just a reserved row; Retake and Release both refuse a released one.
// Each refusal has to name the row and its state, or the bad state asked for.
TEST_P(LedgerStore, ChangesOutOfTurnAreRefused) {
  LedgerRow verified = Reserve(At("S1", "p"));
  Finish(verified.id, "verified");
  LedgerRow reserved = Reserve(At("S1", "p"));
  LedgerRow released = Reserve(At("S1", "p"));
  Release(released.id, "no board");
  const std::string v = std::to_string(verified.id), r = std::to_string(released.id);

  struct Case {
    const char *name;
    std::function<bool(std::string *)> call;
    std::string says;
  } cases[] = {
      {"finish as reserved", [&](std::string *e) { return ledger_->Finish(reserved.id, "reserved", 0, "", e); },
       "\"reserved\" is not verified, adopted or failed"},
      {"finish as released", [&](std::string *e) { return ledger_->Finish(reserved.id, "released", 0, "", e); },
       "\"released\" is not verified, adopted or failed"},
      {"finish twice", [&](std::string *e) { return ledger_->Finish(verified.id, "failed", 0, "", e); },
       "row " + v + " is verified, not reserved"},
      {"finish released", [&](std::string *e) { return ledger_->Finish(released.id, "verified", 0, "", e); },
       "row " + r + " is released, not reserved"},
      {"retake released", [&](std::string *e) { return ledger_->Retake(released.id, At("S2", "p"), e); },
       "row " + r + " is released"},
      {"release twice", [&](std::string *e) { return ledger_->Release(released.id, "again", e); },
       "row " + r + " is released"},
      {"no such row", [&](std::string *e) { return ledger_->Finish(987654, "verified", 0, "", e); },
       "no row 987654"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(c.call(&error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // rfind with position 0 can match just at the start, which makes this a prefix test.
    EXPECT_EQ(error.rfind("ledger: ", 0), 0u) << error;
  }
  // None of them changed a thing.
  std::vector<LedgerRow> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].state, "verified");
  EXPECT_EQ(rows[1].state, "reserved");
  EXPECT_EQ(rows[2].state, "released");
  // The refused second release came with the reason "again"; the first reason still being there
  // shows that it wrote nothing.
  EXPECT_EQ(rows[2].error, "no board");
  // And the released number is the next one still.
  EXPECT_EQ(Reserve(At("S1", "p")).number, released.number);
}

TEST_P(LedgerStore, AuditFindsDuplicatesUnfinishedAndGaps) {
  // Two patterns that make the same serial.
  auto same = [](uint64_t n, std::string *serial, std::string *) {
    *serial = "X" + std::to_string(n);
    return true;
  };
  LedgerRow a, b;
  std::string error;
  // X{n} and X{n:01} are different patterns and so separate series. Both start at 1 and both make
  // X1, which gives one serial two holding rows.
  ASSERT_TRUE(ledger_->Reserve(At("S1", "p", "X{n}"), same, &a, &error)) << error;
  ASSERT_TRUE(ledger_->Reserve(At("S2", "q", "X{n:01}"), same, &b, &error)) << error;
  ASSERT_TRUE(ledger_->Finish(a.id, "verified", 1, "", &error)) << error;
  ASSERT_TRUE(ledger_->Finish(b.id, "verified", 1, "", &error)) << error;
  // A series that ran ahead of its rows, as a lost station would leave it.
  ASSERT_TRUE(db_.Run("UPDATE qvtool_series SET next_number = 4 WHERE pattern = 'X{n}'", &error)) << error;
  // A next_number of 4 says that 1 to 3 were handed out. Number 1 has its row and this line puts 3
  // among the free ones, so 2 is the one number nothing accounts for.
  ASSERT_TRUE(db_.Run("INSERT INTO qvtool_free_numbers (pattern, number) VALUES ('X{n}', 3)", &error)) << error;

  AuditReport report = Audit();
  EXPECT_TRUE(AuditFails(report));
  ASSERT_EQ(report.duplicates.size(), 1u);
  EXPECT_EQ(report.duplicates[0].serial, "X1");
  ASSERT_EQ(report.gaps.size(), 1u);
  EXPECT_EQ(report.gaps[0].pattern, "X{n}");
  EXPECT_EQ(report.gaps[0].number, 2);  // 1 verified, 3 free
  EXPECT_TRUE(report.gaps[0].rows.empty());
  EXPECT_EQ(AuditText(report), "duplicate X1: rows " + std::to_string(a.id) + ", " + std::to_string(b.id) +
                                   "\ngap X{n} 2: no row\n"
                                   "total: duplicates 1, unfinished 0, failed 0, gaps 1\n");

  // Once one of them is released the ledger is right again.
  ASSERT_TRUE(ledger_->Release(b.id, "written twice", &error)) << error;
  // Row a is now the one holder of X1. The gap at 2 is still reported, but a gap does not fail the
  // audit.
  EXPECT_FALSE(AuditFails(Audit()));
}

TEST_P(LedgerStore, DriverErrorsKeepTheDriverAndSqlstate) {
  odbc::Connection c;
  odbc::Error e;
  // A plain connection beside the ledger. It gives the driver's name for the expected error text
  // and later reads the series table directly.
  ASSERT_TRUE(c.Connect(db_.connection(), 10, &e)) << e.Describe();
  odbc::Statement st(c);
  // SELEC is no SQL keyword, so either engine rejects the statement, and its message quotes the
  // word.
  EXPECT_FALSE(st.Execute("SELEC 1", {}, &e));
  EXPECT_EQ(e.Sqlstate().size(), 5u) << e.Describe();
  EXPECT_NE(e.Describe().find(c.driver()), std::string::npos) << e.Describe();
  EXPECT_NE(e.Describe().find("SELEC"), std::string::npos) << e.Describe();

  // A ledger whose table went away says so, and what the driver said.
  Reserve(At("S1", "p"));
  std::string error;
  // Dropped over another connection while ledger_ is open, so the ledger finds out just when it
  // next uses the table.
  ASSERT_TRUE(db_.Run("DROP TABLE qvtool_boards", &error)) << error;
  LedgerRow row;
  EXPECT_FALSE(ledger_->Reserve(At("S1", "p"), Serial, &row, &error));
  EXPECT_EQ(error.rfind("ledger: cannot reserve a number in SN{n:04}: " + c.driver() + ": ", 0), 0u) << error;
  EXPECT_NE(error.find("qvtool_boards"), std::string::npos) << error;
  // Rolled back: the series did not move on.
  int64_t next = 0;
  bool fetched = false;
  odbc::Statement q(c);
  ASSERT_TRUE(q.Execute("SELECT next_number FROM qvtool_series WHERE pattern = ?", {kPattern}, &e) &&
              q.Fetch(&fetched, &e) && fetched && q.Int64(1, &next, &e))
      << e.Describe();
  // The one good Reserve took number 1 and left 2 as the next. Had the failed one kept its step,
  // this would read 3.
  EXPECT_EQ(next, 2);
}

// Stations started together on an empty database race to make the tables,
// then to make the pattern's series; a few rounds, as a race is not lost
// every time.
TEST_P(LedgerStore, StationsStartingTogetherMakeTablesAndSeries) {
  constexpr int kStations = 8;
  for (int round = 0; round < 3; ++round) {
    // The tables can be made for the first time just once in a database, so each round needs a new
    // one. It is removed at the end of the round, after the threads have been joined.
    TestDatabase fresh;
    bool skip = false;
    std::string why;
    ASSERT_TRUE(fresh.Make(GetParam(), &skip, &why)) << why;
    // Two starting gates. Each thread counts itself off and spins until the counter reaches zero,
    // so all eight call Ledger::Open together, and later all call Reserve together on the
    // pattern's first number.
    std::atomic<int> waiting{kStations}, opened{kStations};
    // Sized before the threads start, and each thread writes just its own slot, so no lock is
    // needed.
    std::vector<std::string> errors(kStations);
    std::vector<int64_t> numbers(kStations);
    std::vector<std::thread> threads;
    for (int s = 0; s < kStations; ++s) {
      // s is captured by value because the loop changes it while the threads run; the rest is
      // shared by reference and outlives them through the join.
      threads.emplace_back([&, s] {
        --waiting;
        while (waiting > 0) std::this_thread::yield();
        std::unique_ptr<Ledger> ledger = Ledger::Open(fresh.connection(), &errors[s]);
        // Counted down even when Open failed; otherwise the other threads would spin here forever.
        --opened;
        while (opened > 0) std::this_thread::yield();
        LedgerRow row;
        // A station that fails leaves its number at 0, which the comparison below then shows.
        if (ledger && ledger->Reserve(At("S" + std::to_string(s), "p"), Serial, &row, &errors[s]))
          numbers[s] = row.number;
      });
    }
    for (std::thread &t : threads) t.join();
    for (int s = 0; s < kStations; ++s) EXPECT_EQ(errors[s], "") << "round " << round << ", station " << s;
    // Which station gets which number is up to the race. After sorting, eight stations must hold
    // exactly 1 to 8, with no number twice and none left out.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8})) << "round " << round;
  }
}

// Stations on a line: their own connections, starting together on an empty
// database.
TEST_P(LedgerStore, StationsAtOnceNeverShareANumber) {
  // SetUp has already opened this ledger on db_, so the stations get a second database that no
  // ledger has touched.
  ledger_.reset();
  TestDatabase fresh;
  bool skip = false;
  std::string why;
  ASSERT_TRUE(fresh.Make(GetParam(), &skip, &why)) << why;
  constexpr int kStations = 4, kEach = 25;
  // One gate, for the opening. After it the stations run freely, so their reservations and
  // finishes interleave.
  std::atomic<int> waiting{kStations};
  std::vector<std::vector<int64_t>> numbers(kStations);
  std::vector<std::string> errors(kStations);
  std::vector<std::thread> threads;
  for (int s = 0; s < kStations; ++s) {
    threads.emplace_back([&, s] {
      --waiting;
      while (waiting > 0) std::this_thread::yield();
      std::unique_ptr<Ledger> ledger = Ledger::Open(fresh.connection(), &errors[s]);
      // A station may look before it writes: the audit's stricter reading
      // must not stay with its connection.
      AuditReport before;
      // The report's content is not checked, since other stations may already be writing.
      // Returning early keeps nobody waiting, as no second gate follows; the station's error and
      // its missing numbers fail the checks below.
      if (!ledger || !ledger->Audit(&before, &errors[s])) return;
      for (int i = 0; i < kEach; ++i) {
        LedgerRow row;
        if (!ledger->Reserve(At("S" + std::to_string(s), "p"), Serial, &row, &errors[s]) ||
            !ledger->Finish(row.id, "verified", 1, "", &errors[s]))
          return;
        // Reached just when the number was both reserved and finished.
        numbers[s].push_back(row.number);
      }
    });
  }
  for (std::thread &t : threads) t.join();
  std::vector<int64_t> all;
  for (int s = 0; s < kStations; ++s) {
    EXPECT_EQ(errors[s], "") << "station " << s;
    all.insert(all.end(), numbers[s].begin(), numbers[s].end());
  }
  std::sort(all.begin(), all.end());
  // 4 stations with 25 boards each must end up with the numbers 1 to 100. Comparing the sorted
  // lists catches a shared number as well as a skipped one.
  std::vector<int64_t> expected(kStations * kEach);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int64_t>(i) + 1;
  EXPECT_EQ(all, expected);

  std::unique_ptr<Ledger> ledger = Ledger::Open(fresh.connection(), &why);
  ASSERT_TRUE(ledger) << why;
  AuditReport report;
  ASSERT_TRUE(ledger->Audit(&report, &why)) << why;
  // Read through a new ledger once all threads are done. All 100 rows are verified, so every count
  // is zero and the total is the one line left.
  EXPECT_EQ(AuditText(report), "total: duplicates 0, unfinished 0, failed 0, gaps 0\n");
}

// Runs every LedgerStore test once per engine and ends the test's name with the engine. gtest
// allows just letters, digits and underscores there, so a new engine's name has to keep to them.
INSTANTIATE_TEST_SUITE_P(Engines, LedgerStore, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

}  // namespace
