// eeprom write --ledger end to end, on a real SQLite3 file and on the tests'
// own PostgreSQL server (started by ctest): numbers in list order, each
// attempt its own row, a board run again adopted, a failed board's number
// given back, a reservation a killed run left going to no other board, the
// export to a file, and a ledger that cannot be reached refused before any
// board is touched.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "ledger_databases.h"
#include "ledger_store.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

const char kFailTenTimes[] =
    "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = 0x10\ntimes = 10\nresult = 0x80004005\n";

std::string PathOf(int board) {
  return "\\\\?\\usb#vid_0000&pid_6250#qvsim&0&" + std::to_string(board) +
         "#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
}

// Boards named alike, board i with extras[i] (keys first) in its table.
fs::path Boards(const fs::path &work, const std::vector<std::string> &extras, const std::string &name) {
  std::string text = "trace = \"trace.log\"\n";
  for (size_t i = 0; i < extras.size(); ++i) {
    text += "[[device]]\nname = \"USB 6250 Video\"\nchip_id = 18\nchip_config = 0x10\n" + extras[i] +
            "[device.eeprom]\nsize = 256\nfile = \"eeprom" + std::to_string(i) + ".bin\"\n";
  }
  WriteText(work / name, text);
  return work / name;
}

// text as it stands in a JSON string: backslashes doubled.
std::string JsonText(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The CSV export's rows (header dropped), one string each.
std::vector<std::string> Rows(const std::string &csv) {
  std::vector<std::string> rows;
  size_t begin = csv.find('\n') + 1;
  for (size_t end = csv.find('\n', begin); end != std::string::npos; end = csv.find('\n', begin)) {
    rows.push_back(csv.substr(begin, end - begin));
    begin = end + 1;
  }
  return rows;
}

class LedgerE2e : public ::testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    bool skip = false;
    std::string why;
    if (!db_.Make(GetParam(), &skip, &why)) {
      if (skip) GTEST_SKIP() << why;
      FAIL() << why;
    }
    work_ = Work() / GetParam();
    fs::create_directories(work_);
    ASSERT_EQ(0, Template(work_, "t.bin").status);
  }
  std::vector<std::string> Write(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"--json", "eeprom", "write", "t.bin", "--serial", "SN{n:04}",
                                     "--ledger", db_.connection(), "--no-backup", "--station", "st1"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  Outcome Ledger(const std::string &command) const {
    return Tool(work_, work_ / "none.toml", {"ledger", command, "--ledger", db_.connection()});
  }

  TestDatabase db_;
  fs::path work_;
};

// Three boards at once: numbers in list order, each row verified with the
// board's path and station; run again, every board is adopted and no
// number is taken.
TEST_P(LedgerE2e, NumbersInListOrderAndAdoptionOnARerun) {
  const fs::path world = Boards(work_, std::vector<std::string>(3), "world.toml");
  Outcome run = Tool(work_, world, Write({"--all"}));
  ASSERT_EQ(0, run.status) << run.out << run.err;
  std::vector<std::string> rows = Rows(Ledger("export").out);
  ASSERT_EQ(3u, rows.size());
  for (int b = 1; b <= 3; ++b) {
    const std::string &row = rows[b - 1];  // numbers are taken in list order: row ids follow
    EXPECT_NE(std::string::npos, row.find(",SN000" + std::to_string(b) + ",ok,")) << row;
    EXPECT_NE(std::string::npos, row.find(PathOf(b) + ",SN{n:04}," + std::to_string(b) + ",st1,")) << row;
    EXPECT_NE(std::string::npos, row.find(",verified,")) << row;
  }
  // The second time through QVTOOL_LEDGER, as a station would set it once.
  setenv("QVTOOL_LEDGER", db_.connection().c_str(), 1);
  run = Tool(work_, world, {"--json", "eeprom", "write", "t.bin", "--serial", "SN{n:04}", "--no-backup", "--station",
                            "st1", "--all"});
  unsetenv("QVTOOL_LEDGER");
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_FALSE(fs::exists(work_ / "qvtool-serial.txt")) << "the counter file was used";
  EXPECT_EQ(3, Count(run.out, "\"adopted\":true")) << run.out;
  EXPECT_EQ(3, Count(run.out, "\"words_written\":0")) << run.out;
  // History: the first attempts as they were, the second ones after them.
  rows = Rows(Ledger("export").out);
  ASSERT_EQ(6u, rows.size());
  for (int r = 0; r < 6; ++r) {
    EXPECT_NE(std::string::npos, rows[r].find(r < 3 ? ",verified," : ",adopted,")) << rows[r];
    EXPECT_NE(std::string::npos, rows[r].find(",SN000" + std::to_string(r % 3 + 1) + ",ok,")) << rows[r];
  }
  const Outcome audit = Ledger("audit");
  EXPECT_EQ(0, audit.status) << audit.out << audit.err;
  EXPECT_EQ("total: duplicates 0, unfinished 0, failed 0, gaps 0\n", audit.out);
}

// A board whose write fails before its part is signed holds no serial: its
// number goes back and the next board takes it; no gap remains.
TEST_P(LedgerE2e, AFailedBoardsNumberGoesBack) {
  const fs::path faulty = Boards(work_, {"", kFailTenTimes, ""}, "faulty.toml");
  Outcome run = Tool(work_, faulty, Write({"--all"}));
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN0002\"")) << run.out;
  std::vector<std::string> rows = Rows(Ledger("export").out);
  ASSERT_EQ(3u, rows.size());
  EXPECT_NE(std::string::npos, rows[1].find(",released,")) << rows[1];
  EXPECT_NE(std::string::npos, rows[1].find("Error while writing EPROM")) << rows[1];
  // The same boards without the fault: the first and third adopted, the
  // second given the number that went back.
  run = Tool(work_, Boards(work_, std::vector<std::string>(3), "world.toml"), Write({"--all"}));
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN0002\",\"words")) << run.out;
  EXPECT_EQ(2, Count(run.out, "\"adopted\":true")) << run.out;
  const Outcome audit = Ledger("audit");
  EXPECT_EQ(0, audit.status);
  EXPECT_EQ("total: duplicates 0, unfinished 0, failed 0, gaps 0\n", audit.out);
}

// A station killed while writing leaves its reservation open (the audit
// says so, status 1, with station, port and time). The part was not left
// signed: the next run gives the board a new number, and the open one goes
// to no board until the operator closes it.
TEST_P(LedgerE2e, AReservationAKilledRunLeftGoesToNoOtherBoard) {
  // Word 16 fails nine times, 2 ms apart, and the verify read pauses after
  // every word: the board is still being written when the first data word
  // (sent after the reservation) shows in the trace.
  const std::string slow =
      "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = 0x40\ntimes = 9\nresult = 0x80004005\n";
  const fs::path world = Boards(work_, {slow}, "world.toml");
  const Outcome killed = KillWhenWriting(Start(work_, world, Under().tool, Write(), "killed"), work_, "killed");
  ASSERT_EQ(-1, killed.status) << "ended before the kill: " << killed.out;
  Outcome audit = Ledger("audit");
  EXPECT_EQ(1, audit.status) << audit.out;
  EXPECT_NE(std::string::npos, audit.out.find("unfinished SN0001: row 1, station st1, path " + PathOf(1) + ", since "))
      << audit.out;

  const Outcome again = Tool(work_, Boards(work_, {""}, "world.toml"), Write());
  ASSERT_EQ(0, again.status) << again.out << again.err;
  EXPECT_NE(std::string::npos, again.out.find("\"serial\":\"SN0002\"")) << again.out;
  audit = Ledger("audit");
  EXPECT_EQ(1, audit.status) << audit.out;
  EXPECT_NE(std::string::npos, audit.out.find("unfinished SN0001: row 1")) << audit.out;

  // Closed by hand, with a reason: the audit passes, the number stays taken.
  Outcome close = Tool(work_, work_ / "none.toml", {"ledger", "close", "SN0001", "--ledger", db_.connection()});
  EXPECT_EQ(2, close.status) << "no reason given";
  close = Tool(work_, work_ / "none.toml",
               {"--json", "ledger", "close", "SN0001", "--reason", "board scrapped", "--ledger", db_.connection(),
                "--station", "desk"});
  ASSERT_EQ(0, close.status) << close.out << close.err;
  EXPECT_NE(std::string::npos, close.out.find("\"state\":\"abandoned\"")) << close.out;
  audit = Ledger("audit");
  EXPECT_EQ(0, audit.status) << audit.out;
  EXPECT_EQ("gap SN{n:04} 1: rows 1 (abandoned)\ntotal: duplicates 0, unfinished 0, failed 0, gaps 1\n", audit.out);
  const std::vector<std::string> rows = Rows(Ledger("export").out);
  ASSERT_EQ(2u, rows.size());
  EXPECT_NE(std::string::npos, rows[0].find("closed by hand at desk: board scrapped")) << rows[0];
  EXPECT_EQ(1, Tool(work_, work_ / "none.toml", {"ledger", "close", "SN0001", "--reason", "again", "--ledger",
                                                 db_.connection()})
                   .status);
}

// A station killed after writing a board, before settling its row (planted:
// the row made reserved again). The board is set aside and a new one loaded:
// the new one gets a new number. The first board comes back: the part holds
// exactly that serial, so its row is settled (written) and the new attempt
// is a row of its own.
TEST_P(LedgerE2e, ABoardSetAsideKeepsItsNumberAndSettlesItWhenItComesBack) {
  const fs::path world = Boards(work_, {""}, "world.toml");
  ASSERT_EQ(0, Tool(work_, world, Write()).status);
  std::string why;
  ASSERT_TRUE(db_.Run("UPDATE qvtool_boards SET state = 'reserved', ended_utc = '' WHERE id = 1", &why)) << why;
  fs::rename(work_ / "eeprom0.bin", work_ / "aside.bin");
  Outcome run = Tool(work_, world, Write());
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN0002\"")) << run.out;

  fs::rename(work_ / "aside.bin", work_ / "eeprom0.bin");
  run = Tool(work_, world, Write());
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN0001\",\"adopted\":true")) << run.out;
  const std::vector<std::string> rows = Rows(Ledger("export").out);
  ASSERT_EQ(3u, rows.size());
  EXPECT_NE(std::string::npos, rows[0].find(",SN0001,ok,")) << rows[0];
  EXPECT_NE(std::string::npos, rows[0].find(",written,")) << rows[0];
  EXPECT_NE(std::string::npos, rows[2].find(",SN0001,ok,")) << rows[2];
  EXPECT_NE(std::string::npos, rows[2].find(",adopted,")) << rows[2];
  const Outcome audit = Ledger("audit");
  EXPECT_EQ(0, audit.status) << audit.out;
  EXPECT_EQ("total: duplicates 0, unfinished 0, failed 0, gaps 0\n", audit.out);
}

// A part holding a serial given on another port (a copied image, boards
// swapped) or at another station is refused, saying where and when; the
// operator's --same-board takes it as that board.
TEST_P(LedgerE2e, APartHoldingASerialGivenElsewhereIsRefused) {
  const fs::path world = Boards(work_, {"", ""}, "world.toml");
  ASSERT_EQ(0, Tool(work_, world, Write({"--all"})).status);
  fs::copy_file(work_ / "eeprom0.bin", work_ / "eeprom1.bin", fs::copy_options::overwrite_existing);
  Outcome run = Tool(work_, world, Write({"--all"}));
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_EQ(1, Count(run.out, "\"adopted\":true")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("SN0001 was given at station st1 on " + JsonText(PathOf(1)) + " at 20"))
      << run.out;
  EXPECT_NE(std::string::npos, run.out.find("if this is that board, run again with --same-board")) << run.out;
  EXPECT_EQ(0, Count(run.out, "\"serial\":\"SN0003\"")) << "a refused board takes no number";
  // Another station, the same port.
  std::vector<std::string> other = Write();
  other[other.size() - 1] = "st2";
  run = Tool(work_, world, other);
  EXPECT_EQ(1, run.status) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("SN0001 was given at station st1")) << run.out;

  // Two parts holding one serial are not both that board, whatever is said.
  run = Tool(work_, world, Write({"--all", "--same-board"}));
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("SN0001 is held by another board of this run as well")) << run.out;

  // Boards swapped between the ports: refused, unless the operator says so.
  fs::remove(work_ / "eeprom1.bin");
  ASSERT_EQ(0, Tool(work_, world, Write({"--all"})).status) << "board 2 blank again: a new number";
  fs::rename(work_ / "eeprom0.bin", work_ / "swap.bin");
  fs::rename(work_ / "eeprom1.bin", work_ / "eeprom0.bin");
  fs::rename(work_ / "swap.bin", work_ / "eeprom1.bin");
  run = Tool(work_, world, Write({"--all"}));
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_EQ(2, Count(run.out, "was given at station st1 on ")) << run.out;
  run = Tool(work_, world, Write({"--all", "--same-board"}));
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_EQ(2, Count(run.out, "\"adopted\":true")) << run.out;
  const Outcome audit = Ledger("audit");
  EXPECT_EQ(0, Count(audit.out, "duplicate ")) << audit.out;
}

// Serial texts are the ledger's to keep apart: two patterns that spell one
// serial give it once (the second board refused, nothing duplicated); a
// pattern without {n} is a usage mistake before any board is touched.
TEST_P(LedgerE2e, OneSerialTextWhateverThePattern) {
  const fs::path world = Boards(work_, {""}, "world.toml");
  std::vector<std::string> args = Write();
  args[5] = "SN{n:05}";
  ASSERT_EQ(0, Tool(work_, world, args).status);
  fs::remove(work_ / "eeprom0.bin");
  args[5] = "SN0000{n}";
  Outcome run = Tool(work_, world, args);
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("serial SN00001 is held already: row 1 (SN{n:05}, station st1")) << run.out;
  args[5] = "SN-000001";
  run = Tool(work_, world, args);
  EXPECT_EQ(2, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.err.find("\"SN-000001\" has no {n}: every board would get the same serial"))
      << run.err;
  const Outcome audit = Ledger("audit");
  EXPECT_EQ(0, audit.status) << audit.out;
  EXPECT_EQ("total: duplicates 0, unfinished 0, failed 0, gaps 0\n", audit.out);
  EXPECT_EQ(1u, Rows(Ledger("export").out).size());
}

// ledger export -o FILE: FILE holds exactly the CSV standard output gets,
// new or over an old file, and nothing else is left beside it; where FILE
// cannot be put (a folder has the name) the export fails and leaves nothing.
TEST_P(LedgerE2e, ExportToAFileLeavesExactlyTheCsv) {
  const Outcome run = Tool(work_, Boards(work_, std::vector<std::string>(2), "world.toml"), Write({"--all"}));
  ASSERT_EQ(0, run.status) << run.out << run.err;
  const Outcome csv = Ledger("export");
  ASSERT_EQ(0, csv.status) << csv.err;
  ASSERT_EQ(2u, Rows(csv.out).size()) << csv.out;
  ExpectOnlyTheOutputFiles(work_, work_ / "none.toml",
                           {"ledger", "export", "--ledger", db_.connection(), "-o", "rows.csv"},
                           {{"rows.csv", csv.out}});
}

// States say what was done: a board not read back is written, not verified;
// an explicit --counter beats the standing QVTOOL_LEDGER.
TEST_P(LedgerE2e, StatesSayWhatWasDoneAndOptionsBeatTheEnvironment) {
  const fs::path world = Boards(work_, {""}, "world.toml");
  ASSERT_EQ(0, Tool(work_, world, Write({"--no-verify"})).status);
  const std::vector<std::string> rows = Rows(Ledger("export").out);
  ASSERT_EQ(1u, rows.size());
  EXPECT_NE(std::string::npos, rows[0].find(",written,")) << rows[0];
  fs::remove(work_ / "eeprom0.bin");
  setenv("QVTOOL_LEDGER", db_.connection().c_str(), 1);
  const Outcome run = Tool(work_, world, {"--json", "eeprom", "write", "t.bin", "--serial", "SN{n:04}", "--no-backup",
                                          "--counter", "mine.txt"});
  unsetenv("QVTOOL_LEDGER");
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_EQ("2\n", ReadText(work_ / "mine.txt"));
  EXPECT_EQ(1u, Rows(Ledger("export").out).size()) << "the ledger was used";
  EXPECT_EQ(2, Tool(work_, world, Write({"--counter", "mine.txt"})).status) << "--counter and --ledger at once";
}

// Two live runs cannot share a station name (a cloned PC): the second is
// refused before any board is touched, and told to take a name of its own.
TEST_P(LedgerE2e, TwoLiveRunsOfOneStationName) {
  std::string why;
  std::unique_ptr<::Ledger> holder = ::Ledger::Open(db_.connection(), &why);
  ASSERT_TRUE(holder) << why;
  // Another host's lease, renewed: what a live clone leaves.
  ASSERT_TRUE(holder->HoldStation("st1", "clone-pc", 1, &why)) << why;
  const fs::path world = Boards(work_, {""}, "world.toml");
  Outcome run = Tool(work_, world, Write());
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.err.find("station st1: in use by a live run (clone-pc pid 1")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("give this one its own with --station")) << run.err;
  EXPECT_FALSE(fs::exists(work_ / "trace.log") && Count(ReadText(work_ / "trace.log"), kDataWrite) > 0);
  holder.reset();
  run = Tool(work_, world, Write());
  EXPECT_EQ(0, run.status) << run.out << run.err;
}

// Numbers that go back, and those that do not: the last board, signed but
// failing its verify, keeps its number (the next board gets the next one);
// an adopted board whose write fails keeps its serial and its rows; after
// Ctrl-C the numbers of boards left unsigned are free again.
TEST_P(LedgerE2e, NumbersGoBackOnlyFromPartsThatDoNotHoldThem) {
  // Word 16 acknowledged but not kept: the part is signed, its verify fails.
  const std::string notKept =
      "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = 0x40\ntimes = 1\nresult = 0\n";
  Outcome run = Tool(work_, Boards(work_, {"", "", notKept}, "kept.toml"), Write({"--all"}));
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN0003\",\"words_written\"")) << run.out;
  fs::remove(work_ / "eeprom2.bin");  // a new board on the third port
  const fs::path world = Boards(work_, {"", "", ""}, "world.toml");
  run = Tool(work_, world, Write({"--all"}));
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN0004\",\"words")) << run.out;
  std::vector<std::string> rows = Rows(Ledger("export").out);
  ASSERT_EQ(6u, rows.size());
  EXPECT_NE(std::string::npos, rows[2].find(",SN0003,\"failed: verify: differs at byte 64")) << rows[2];
  EXPECT_NE(std::string::npos, rows[2].find(",failed,")) << rows[2];

  // The first board again, its write failing: its serial and rows stay.
  run = Tool(work_, Boards(work_, {kFailTenTimes, "", ""}, "faulty.toml"), Write({"--all", "--full"}));
  EXPECT_EQ(1, run.status) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN0001\",\"adopted\":true")) << run.out;
  rows = Rows(Ledger("export").out);
  ASSERT_EQ(9u, rows.size());
  EXPECT_NE(std::string::npos, rows[0].find(",verified,")) << rows[0];
  EXPECT_NE(std::string::npos, rows[6].find(",SN0001,failed: Error while writing EPROM")) << rows[6];
  run = Tool(work_, world, Write({"--all"}));
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN0001\",\"adopted\":true")) << run.out;
  Outcome audit = Ledger("audit");
  EXPECT_EQ(0, audit.status) << audit.out;
  EXPECT_EQ(0, Count(audit.out, "duplicate ")) << audit.out;

  // Ctrl-C while three new boards are being written, none signed yet
  // (under Wine the Windows program, not its runner, would have to get it:
  // the one-board case in the factory tests does that).
  if (!Under().launcher.empty()) return;
  for (int b = 0; b < 3; ++b) fs::remove(work_ / ("eeprom" + std::to_string(b) + ".bin"));
  fs::remove(work_ / "trace.log");
  const pid_t pid = Start(work_, Boards(work_, {SlowWrite(), SlowWrite(), SlowWrite()}, "slow.toml"), Under().tool,
                          Write({"--all"}), "tool");
  for (int i = 0; i < 800 && Count(ReadText(work_ / "trace.log"), kDataWrite) < 6; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGINT);
  run = Finish(pid, work_, "tool");
  EXPECT_EQ(130, run.status) << run.out << run.err;
  EXPECT_EQ(3, Count(run.out, "\"error\":\"interrupted\"")) << run.out;
  rows = Rows(Ledger("export").out);
  ASSERT_EQ(15u, rows.size());
  for (size_t r = 12; r < 15; ++r) EXPECT_NE(std::string::npos, rows[r].find(",released,")) << rows[r];
  run = Tool(work_, world, Write({"--all"}));
  ASSERT_EQ(0, run.status) << run.out << run.err;
  for (const char *serial : {"SN0005", "SN0006", "SN0007"}) {
    EXPECT_NE(std::string::npos, run.out.find(std::string("\"serial\":\"") + serial + "\",\"words")) << run.out;
  }
}

// A row is never taken on trust: one whose serial its pattern and number do
// not make, or that holds a control character, is refused, the part left as
// it was. A series started by hand gives its first number next.
TEST_P(LedgerE2e, ARowIsNeverTakenOnTrustAndASeriesStartsByHand) {
  const fs::path world = Boards(work_, {""}, "world.toml");
  ASSERT_EQ(0, Tool(work_, world, Write()).status);
  std::string why;
  struct Planted {
    const char *sql, *says;
  } planted[] = {
      {"UPDATE qvtool_boards SET number = 7", "row 1 holds SN0001, which SN{n:04} does not make of 7: refused"},
      {"UPDATE qvtool_boards SET number = 1, station = 'st1' || CHAR(27) || '[8m'",
       "row 1 holds a control character in its station"},
  };
  for (const Planted &p : planted) {
    SCOPED_TRACE(p.sql);
    std::string sql = p.sql;
    if (std::string(GetParam()) == "postgresql") {
      const size_t at = sql.find("CHAR(27)");
      if (at != std::string::npos) sql.replace(at, 8, "CHR(27)");
    }
    ASSERT_TRUE(db_.Run(sql, &why)) << why;
    fs::remove(work_ / "trace.log");
    const Outcome run = Tool(work_, world, Write());
    EXPECT_EQ(1, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find(p.says)) << run.out;
    EXPECT_EQ(0, Count(ReadText(work_ / "trace.log"), kDataWrite));
  }

  Outcome series = Tool(work_, work_ / "none.toml",
                        {"--json", "ledger", "series", "LOT{n:06}", "54321", "--ledger", db_.connection()});
  ASSERT_EQ(0, series.status) << series.out << series.err;
  EXPECT_EQ("{\"ok\":true,\"pattern\":\"LOT{n:06}\",\"first\":54321}\n", series.out);
  EXPECT_EQ(2, Tool(work_, work_ / "none.toml", {"ledger", "series", "LOT", "5", "--ledger", db_.connection()}).status);
  EXPECT_EQ(2, Tool(work_, work_ / "none.toml", {"ledger", "series", "L{n}", "0x10", "--ledger", db_.connection()})
                   .status);
  fs::remove(work_ / "eeprom0.bin");
  std::vector<std::string> args = Write();
  args[5] = "LOT{n:06}";
  const Outcome run = Tool(work_, world, args);
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"LOT054321\"")) << run.out;
  const Outcome audit = Tool(work_, work_ / "none.toml", {"--json", "ledger", "audit", "--ledger", db_.connection()});
  EXPECT_NE(std::string::npos, audit.out.find("\"gaps\":0,\"gap_ranges\":0")) << audit.out;
}

INSTANTIATE_TEST_SUITE_P(Engines, LedgerE2e, ::testing::Values("sqlite", "postgresql"));

// A ledger that cannot be reached: status 3 before any board is touched,
// the driver and the SQLSTATE named, the password nowhere.
TEST(LedgerReach, AnUnreachableLedgerIsStatus3AndKeepsItsPassword) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work);
  PgServer server;
  std::string why;
  std::vector<std::string> connections = {"Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=1;Database=d;"
                                          "Username=u;PWD=Sesame-4711"};
  if (FindPgServer(&server, &why)) connections.push_back(server.loopback + ";Password=Sesame-4711");
  // A password is given in the environment, never in an argument.
  for (const std::string &connection : connections) {
    setenv("QVTOOL_LEDGER", connection.c_str(), 1);
    const Outcome run = Tool(work, world, {"eeprom", "write", "t.bin", "--serial", "SN{n}"});
    EXPECT_EQ(3, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.err.find("PostgreSQL Unicode")) << run.err;
    EXPECT_EQ(std::string::npos, (run.out + run.err).find("Sesame")) << run.err;
    EXPECT_FALSE(fs::exists(work / "trace.log") && !ReadText(work / "trace.log").empty()) << "a board was touched";
    const Outcome audit = Tool(work, world, {"ledger", "audit"});
    EXPECT_EQ(3, audit.status);
    EXPECT_EQ(std::string::npos, (audit.out + audit.err).find("Sesame")) << audit.err;
    unsetenv("QVTOOL_LEDGER");
  }
  setenv("QVTOOL_LEDGER", connections[0].c_str(), 1);
  EXPECT_NE(std::string::npos, Tool(work, world, {"ledger", "audit"}).err.find("08001"));
  unsetenv("QVTOOL_LEDGER");
  // Without serial numbers there is nothing to record: --ledger is a usage
  // mistake, QVTOOL_LEDGER (a station's standing setting) is not needed.
  const Outcome bare = Tool(work, world, {"eeprom", "write", "t.bin", "--ledger", connections[0]});
  EXPECT_EQ(2, bare.status);
  EXPECT_NE(std::string::npos, bare.err.find("--ledger needs --serial")) << bare.err;
  setenv("QVTOOL_LEDGER", connections[0].c_str(), 1);
  const Outcome standing = Tool(work, world, {"eeprom", "write", "t.bin", "--no-backup"});
  unsetenv("QVTOOL_LEDGER");
  EXPECT_EQ(0, standing.status) << standing.out << standing.err;
  EXPECT_EQ(2, Tool(work, world, {"ledger", "export"}).status) << "no ledger named";
}

}  // namespace
