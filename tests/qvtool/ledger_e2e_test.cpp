// eeprom write --ledger end to end, on a real SQLite3 file and on the tests'
// own PostgreSQL server (started by ctest): numbers in list order, each
// board's row settled, a board run again adopted, a failed board's number
// given back, a station killed mid-write settled by its next run, the export
// to a file, and a ledger that cannot be reached refused before any board is
// touched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ledger_databases.h"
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
  rows = Rows(Ledger("export").out);
  ASSERT_EQ(3u, rows.size());
  for (const std::string &row : rows) EXPECT_NE(std::string::npos, row.find(",adopted,")) << row;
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
// says so, status 1). Its next run on the same board settles it: the part
// was not left signed, so the board gets that very number.
TEST_P(LedgerE2e, AStationKilledMidWriteIsSettledByItsNextRun) {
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
  EXPECT_NE(std::string::npos, audit.out.find("unfinished SN0001: row ")) << audit.out;

  const Outcome again = Tool(work_, Boards(work_, {""}, "world.toml"), Write());
  ASSERT_EQ(0, again.status) << again.out << again.err;
  EXPECT_NE(std::string::npos, again.out.find("\"serial\":\"SN0001\"")) << again.out;
  audit = Ledger("audit");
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
