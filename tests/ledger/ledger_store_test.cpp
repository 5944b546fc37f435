// The ledger's transactions against real databases: each case runs on a
// SQLite3 file and on the private PostgreSQL server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "ledger_store_fixture.h"
#include "odbc_handles.h"

namespace {

using namespace ledger_cases;

TEST_P(LedgerStore, ReservesOneTwoThreeAndKeepsWhatItWasGiven) {
  // The file is where the string says, its name outside ASCII and all.
  if (!db_.file().empty()) {
    EXPECT_TRUE(std::filesystem::exists(db_.file())) << db_.file();
  }
  // Text outside ASCII and CSV's own characters must come back as it went in.
  const Attempt odd{kPattern, "Prüfplatz Ω 3", "QV \"2000\", rev B", "\\\\?\\usb#vid_1234&pid_5678", "c0ffee",
                    "f00d"};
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
  LedgerRow lot;
  std::string error;
  auto lotOf = [](uint64_t n, std::string *serial, std::string *) {
    *serial = "LOT" + std::to_string(n);
    return true;
  };
  ASSERT_TRUE(ledger_->Reserve(At("S2", "p", "LOT{n}"), lotOf, &lot, &error)) << error;
  EXPECT_EQ(lot.number, 1);

  std::vector<LedgerRow> rows = Rows();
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
  Release(r[2].id, "operator stopped");
  Release(r[1].id, "no board");
  EXPECT_EQ(Reserve(At("S1", "p")).number, 2);
  EXPECT_EQ(Reserve(At("S1", "p")).number, 3);
  EXPECT_EQ(Reserve(At("S1", "p")).number, 5);

  std::vector<LedgerRow> rows = Rows();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[1].state, "released");
  EXPECT_EQ(rows[1].error, "no board");
  EXPECT_TRUE(IsUtc(rows[1].endedUtc)) << rows[1].endedUtc;
  // A serial held again after its release is no duplicate.
  AuditReport report = Audit();
  EXPECT_TRUE(report.duplicates.empty());
  EXPECT_EQ(report.unfinished.size(), 5u);
  // 1..5 are all still reserved: one range, counted by the database.
  ASSERT_EQ(report.gaps.size(), 1u) << AuditText(report);
  EXPECT_EQ(report.gaps[0].number, 1);
  EXPECT_EQ(report.gaps[0].last, 5);
  EXPECT_EQ(report.gapNumbers, 5);
}

// A number given back is free in its own series only: another pattern's
// reservation takes that pattern's next number, and the freed one goes to
// the next board of its own pattern.
TEST_P(LedgerStore, AFreeNumberStaysWithItsPattern) {
  auto other = [](uint64_t n, std::string *serial, std::string *) {
    *serial = "LOT" + std::to_string(n);
    return true;
  };
  std::vector<LedgerRow> r;
  for (int i = 0; i < 3; ++i) r.push_back(Reserve(At("S1", "p")));
  Release(r[0].id, "no board");
  LedgerRow lot;
  std::string error;
  ASSERT_TRUE(ledger_->Reserve(At("S1", "q", "LOT{n}"), other, &lot, &error)) << error;
  EXPECT_EQ(lot.number, 1);
  EXPECT_EQ(lot.serial, "LOT1");
  ASSERT_TRUE(ledger_->Reserve(At("S1", "q", "LOT{n}"), other, &lot, &error)) << error;
  EXPECT_EQ(lot.number, 2) << "the other series went on from its own next";
  EXPECT_EQ(Reserve(At("S1", "p")).number, 1) << "the freed number went to its own series";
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

// A part holding a serial the ledger gave finds that serial's chain of
// attempts, whatever pattern made it; a new attempt is a row of its own
// and the earlier ones stay as they were.
TEST_P(LedgerStore, AnotherAttemptIsARowOfItsOwn) {
  LedgerRow held = Reserve(At("S1", "p1"));
  Finish(held.id, "verified");
  LedgerRow gone = Reserve(At("S1", "p1"));
  Release(gone.id, "no board");

  struct Case {
    std::string serial;
    bool found;
  } cases[] = {
      {"SN0001", true},
      {"SN0002", false},  // released: no part holds it
      {"SN0009", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.serial);
    LedgerRow row;
    bool found = !c.found;
    std::string error;
    ASSERT_TRUE(ledger_->FindSerial(c.serial, &row, &found, &error)) << error;
    EXPECT_EQ(found, c.found);
    if (c.found) {
      EXPECT_EQ(row.id, held.id);
    }
  }

  std::string error;
  const Attempt again{kPattern, "S2", "QV-2100", "p9", "dd44", "ee55"};
  LedgerRow next;
  ASSERT_TRUE(ledger_->Follow(held, again, &next, &error)) << error;
  EXPECT_EQ(next.attemptOf, held.id);
  EXPECT_EQ(next.number, 1);
  EXPECT_EQ(next.serial, "SN0001");
  EXPECT_EQ(next.state, "reserved");
  EXPECT_EQ(next.station, "S2");
  EXPECT_EQ(next.devicePath, "p9");
  ASSERT_TRUE(ledger_->Finish(next.id, "adopted", 0, "", &error)) << error;
  std::vector<LedgerRow> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].state, "verified");  // the first attempt as it was
  EXPECT_EQ(rows[0].station, "S1");
  EXPECT_EQ(rows[0].wordsWritten, 512);
  EXPECT_EQ(rows[2].id, next.id);
  EXPECT_EQ(rows[2].state, "adopted");
  EXPECT_EQ(rows[2].imageSha256, "dd44");

  // The chain's newest row is what a later look finds; the stale one can
  // no longer be followed.
  LedgerRow row;
  bool found = false;
  ASSERT_TRUE(ledger_->FindSerial("SN0001", &row, &found, &error)) << error;
  ASSERT_TRUE(found);
  EXPECT_EQ(row.id, next.id);
  EXPECT_FALSE(ledger_->Follow(held, again, &next, &error));
  EXPECT_NE(error.find("is no longer its last"), std::string::npos) << error;
  AuditReport report = Audit();
  EXPECT_EQ(AuditText(report), "total: duplicates 0, unfinished 0, failed 0, gaps 0\n");
}

// A reservation whose run ended first goes to no other board. Found on its
// part, it is settled as written by the new attempt; never found, it stays
// open until closed by hand, and its number is not handed out again.
TEST_P(LedgerStore, AReservationLeftOpenIsSettledOnlyByItsPart) {
  LedgerRow settled = Reserve(At("S1", "usb-1"));
  LedgerRow open = Reserve(At("S1", "usb-2"));
  LedgerRow aside = Reserve(At("S1", "usb-3"));
  Finish(settled.id, "verified");
  AuditReport report = Audit();
  EXPECT_TRUE(AuditFails(report));
  const std::string o = std::to_string(open.id), a = std::to_string(aside.id);
  EXPECT_EQ(AuditText(report), "unfinished SN0002: row " + o + ", station S1, path usb-2, since " + open.startedUtc +
                                   "\nunfinished SN0003: row " + a + ", station S1, path usb-3, since " +
                                   aside.startedUtc + "\ngap SN{n:04} 2-3: 2 numbers\n" +
                                   "total: duplicates 0, unfinished 2, failed 0, gaps 2\n");

  // The part holding SN0002 comes back.
  std::string error;
  LedgerRow row, next;
  bool found = false;
  ASSERT_TRUE(ledger_->FindSerial("SN0002", &row, &found, &error)) << error;
  ASSERT_TRUE(found);
  ASSERT_TRUE(ledger_->Follow(row, At("S1", "usb-2"), &next, &error)) << error;
  ASSERT_TRUE(ledger_->Finish(next.id, "verified", 7, "", &error)) << error;
  std::vector<LedgerRow> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].state, "written");
  EXPECT_NE(rows[1].error.find("a later run found the part"), std::string::npos) << rows[1].error;
  EXPECT_EQ(rows[3].state, "verified");

  // SN0003's part was set aside: closed by hand, the reason kept; the next
  // board gets 4.
  EXPECT_FALSE(ledger_->Abandon("SN0001", "no", "S9", &row, &error));
  EXPECT_NE(error.find("no open reservation holds it"), std::string::npos) << error;
  ASSERT_TRUE(ledger_->Abandon("SN0003", "board scrapped", "S9", &row, &error)) << error;
  EXPECT_EQ(row.id, aside.id);
  EXPECT_EQ(row.state, "abandoned");
  EXPECT_EQ(row.error, "closed by hand at S9: board scrapped");
  const LedgerRow fourth = Reserve(At("S1", "usb-3"));
  EXPECT_EQ(fourth.number, 4);
  Finish(fourth.id, "verified");
  report = Audit();
  EXPECT_FALSE(AuditFails(report));
  ASSERT_EQ(report.gaps.size(), 1u);
  EXPECT_EQ(report.gaps[0].number, 3);
  ASSERT_EQ(report.gaps[0].rows.size(), 1u);
  EXPECT_EQ(report.gaps[0].rows[0].state, "abandoned");
  int64_t notes = 0;
  odbc::Connection c;
  odbc::Error e;
  bool fetched = false;
  ASSERT_TRUE(c.Connect(db_.connection(), 10, &e)) << e.Describe();
  odbc::Statement q(c);
  ASSERT_TRUE(q.Execute("SELECT COUNT(*) FROM qvtool_notes WHERE note LIKE '%board scrapped%'", {}, &e) &&
              q.Fetch(&fetched, &e) && fetched && q.Int64(1, &notes, &e))
      << e.Describe();
  EXPECT_EQ(notes, 1);
}

// A station that only looked must not hold up the others: on SQLite an
// open read would keep them from committing until their wait runs out.
TEST_P(LedgerStore, ReadsLeaveNothingOpen) {
  LedgerRow row = Reserve(At("S1", "p"));
  std::unique_ptr<Ledger> other = Open();
  ASSERT_TRUE(other);
  struct Case {
    const char *name;
    std::function<bool(std::string *)> read;
  } cases[] = {
      {"FindSerial",
       [&](std::string *e) {
         bool found = false;
         return ledger_->FindSerial("SN0001", &row, &found, e) && found;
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
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ASSERT_TRUE(c.read(&error)) << error;
    const auto start = std::chrono::steady_clock::now();
    LedgerRow next;
    EXPECT_TRUE(other->Reserve(At("S2", "q"), Serial, &next, &error)) << error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
}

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
       "\"reserved\" is not verified, written, adopted or failed"},
      {"finish as released", [&](std::string *e) { return ledger_->Finish(reserved.id, "released", 0, "", e); },
       "\"released\" is not verified, written, adopted or failed"},
      {"finish twice", [&](std::string *e) { return ledger_->Finish(verified.id, "failed", 0, "", e); },
       "row " + v + " is verified, not reserved"},
      {"finish released", [&](std::string *e) { return ledger_->Finish(released.id, "verified", 0, "", e); },
       "row " + r + " is released, not reserved"},
      {"follow released", [&](std::string *e) { LedgerRow n; return ledger_->Follow(released, At("S2", "p"), &n, e); },
       "row " + r + " no longer holds it"},
      {"release verified", [&](std::string *e) { return ledger_->Release(verified.id, "gone", e); },
       "row " + v + " is verified, not a reservation"},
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
    EXPECT_EQ(error.rfind("ledger: ", 0), 0u) << error;
  }
  // None of them changed a thing.
  std::vector<LedgerRow> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].state, "verified");
  EXPECT_EQ(rows[1].state, "reserved");
  EXPECT_EQ(rows[2].state, "released");
  EXPECT_EQ(rows[2].error, "no board");
  // And the released number is the next one still.
  EXPECT_EQ(Reserve(At("S1", "p")).number, released.number);
}

// One serial text, one part: a second pattern that spells it is refused by
// the reservation (the database's unique index behind it), and nothing is
// used up.
TEST_P(LedgerStore, ASerialIsHeldOnceWhateverThePattern) {
  auto same = [](uint64_t n, std::string *serial, std::string *) {
    *serial = "X" + std::to_string(n);
    return true;
  };
  LedgerRow a, b;
  std::string error;
  ASSERT_TRUE(ledger_->Reserve(At("S1", "p", "X{n}"), same, &a, &error)) << error;
  ASSERT_TRUE(ledger_->Finish(a.id, "verified", 1, "", &error)) << error;
  EXPECT_FALSE(ledger_->Reserve(At("S2", "q", "X{n:01}"), same, &b, &error));
  EXPECT_NE(error.find("serial X1 is held already: row " + std::to_string(a.id) + " (X{n}, station S1, p, "),
            std::string::npos)
      << error;
  EXPECT_EQ(Rows().size(), 1u);
  // Whatever writes the table, the database itself refuses a second holder.
  EXPECT_FALSE(db_.Run("INSERT INTO qvtool_boards (pattern, number, serial, state, attempt_of) "
                       "VALUES ('Y{n}', 1, 'X1', 'failed', 0)",
                       &error));
  EXPECT_TRUE(db_.Run("INSERT INTO qvtool_boards (pattern, number, serial, state, attempt_of) "
                      "VALUES ('Y{n}', 1, 'X1', 'released', 0)",
                      &error))
      << error;
  EXPECT_EQ(Audit().duplicateCount, 0);
}

// Duplicates the index could not stop (a ledger whose index was dropped): a
// serial held by a settled row and by any other part's row, with its rows;
// a part's own later attempts are none.
TEST_P(LedgerStore, AuditFindsDuplicatesUnfinishedAndGaps) {
  std::string error;
  ASSERT_TRUE(db_.Run("DROP INDEX qvtool_boards_serial_held", &error)) << error;
  auto same = [](uint64_t n, std::string *serial, std::string *) {
    *serial = "X" + std::to_string(n);
    return true;
  };
  LedgerRow a, b, again;
  ASSERT_TRUE(ledger_->Reserve(At("S1", "p", "X{n}"), same, &a, &error)) << error;
  ASSERT_TRUE(ledger_->Finish(a.id, "verified", 1, "", &error)) << error;
  ASSERT_TRUE(ledger_->Follow(a, At("S1", "p", "X{n}"), &again, &error)) << error;
  ASSERT_TRUE(ledger_->Finish(again.id, "adopted", 0, "", &error)) << error;
  EXPECT_EQ(Audit().duplicateCount, 0) << "a part's own attempts";
  ASSERT_TRUE(db_.Run("INSERT INTO qvtool_boards (pattern, number, serial, station, device, device_path, "
                      "image_sha256, backup_sha256, words_written, state, error, started_utc, ended_utc, attempt_of) "
                      "VALUES ('X{n:01}', 1, 'X1', 'S2', 'd', 'q', '', '', 0, 'failed', 'planted', '', '', 0)",
                      &error))
      << error;
  // A series that ran ahead of its rows, as a lost station would leave it.
  ASSERT_TRUE(db_.Run("UPDATE qvtool_series SET next_number = 4 WHERE pattern = 'X{n}'", &error)) << error;
  ASSERT_TRUE(db_.Run("INSERT INTO qvtool_free_numbers (pattern, number) VALUES ('X{n}', 3)", &error)) << error;

  AuditReport report = Audit();
  EXPECT_TRUE(AuditFails(report));
  ASSERT_EQ(report.duplicates.size(), 1u);
  EXPECT_EQ(report.duplicates[0].serial, "X1");
  ASSERT_EQ(report.gaps.size(), 1u);
  EXPECT_EQ(report.gaps[0].pattern, "X{n}");
  EXPECT_EQ(report.gaps[0].number, 2);  // 1 verified, 3 free
  EXPECT_TRUE(report.gaps[0].rows.empty());
  const std::string planted = std::to_string(again.id + 1);
  EXPECT_EQ(AuditText(report), "duplicate X1: rows " + std::to_string(a.id) + ", " + std::to_string(again.id) + ", " +
                                   planted + "\nfailed X1: row " + planted + ": planted\ngap X{n} 2: no row\n" +
                                   "total: duplicates 1, unfinished 0, failed 1, gaps 1\n");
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
