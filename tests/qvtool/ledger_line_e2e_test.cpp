// The ledger on a line's bad days, end to end: a lock another session
// holds (the wait shown, Ctrl-C ending it at once), the server cutting the
// station's connection after the writes (the record tried again on a new
// one), and four stations of 32 boards each on the server's default
// max_connections (one connection per station).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ledger_databases.h"
#include "odbc_handles.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// Waits (up to 20 s) until file holds what.
bool WaitFor(const fs::path &file, const std::string &what) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ReadText(file).find(what) == std::string::npos) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A PostgreSQL server of the case's own (pg_server.sh), for what would
// disturb the others' sessions; stopped at the end.
struct OwnServer {
  std::string script = std::string(QV_SOURCE_DIR) + "/tests/ledger/pg_server.sh ";
  fs::path dir;
  bool Start(const fs::path &folder) {
    dir = folder;
    if (std::system((script + "start " + dir.string() + " >/dev/null").c_str()) != 0) return false;
    setenv("QV_LEDGER_PG", (dir / "connection").c_str(), 1);
    return true;
  }
  ~OwnServer() {
    if (!dir.empty() && std::system((script + "stop " + dir.string()).c_str()) != 0) {
      std::fprintf(stderr, "the server did not stop\n");
    }
  }
};

class LedgerLine : public ::testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    work_ = Work() / GetParam();
    fs::create_directories(work_);
    if (std::string(GetParam()) == "postgresql" && std::getenv("QV_LEDGER_PG") == nullptr &&
        fs::exists(QV_LEDGER_PG_FILE))
      setenv("QV_LEDGER_PG", QV_LEDGER_PG_FILE, 1);
    ASSERT_EQ(0, Template(work_, "t.bin").status);
  }
  bool Make(TestDatabase *db) {
    bool skip = false;
    std::string why;
    if (db->Make(GetParam(), &skip, &why)) return true;
    if (skip) {
      skip_ = true;
      return false;
    }
    ADD_FAILURE() << why;
    return false;
  }
  std::vector<std::string> Write(const TestDatabase &db, const std::string &station = "st1") const {
    return {"--json", "eeprom", "write", "t.bin", "--serial", "SN{n:04}", "--ledger", db.connection(),
            "--no-backup", "--station", station};
  }

  fs::path work_;
  bool skip_ = false;
};

// A lock another session holds on the series: the station says it waits,
// and Ctrl-C ends the run within a second, its board not written and no
// row recorded.
TEST_P(LedgerLine, ALockHeldElsewhereIsShownAndCtrlCEndsTheWait) {
  if (!Under().launcher.empty()) {
    GTEST_SKIP() << "under Wine the Ctrl-C of a program blocked in an ODBC call (in Wine's Unix side) is not "
                    "delivered: its wait ends by the ledger's lock timeout instead";
  }
  TestDatabase db;
  if (!Make(&db)) {
    if (skip_) GTEST_SKIP();
    return;
  }
  ASSERT_EQ(0, Tool(work_, World(work_), Write(db)).status);
  fs::remove(work_ / "eeprom0.bin");
  fs::remove(work_ / "trace.log");
  odbc::Connection other;
  odbc::Error e;
  ASSERT_TRUE(other.Connect(db.connection(), 10, &e) && other.SetAutocommit(false, &e)) << e.Describe();
  {
    odbc::Statement st(other);
    ASSERT_TRUE(st.Execute("UPDATE qvtool_series SET next_number = next_number", {}, &e)) << e.Describe();
  }
  const pid_t pid = Start(work_, World(work_), Under().tool, Write(db), "tool");
  ASSERT_TRUE(WaitFor(work_ / "tool.err", "waiting for the ledger")) << ReadText(work_ / "tool.err");
  const auto asked = std::chrono::steady_clock::now();
  kill(pid, SIGINT);
  const Outcome run = Finish(pid, work_, "tool");
  const auto took = std::chrono::steady_clock::now() - asked;
  other.Rollback();
  EXPECT_EQ(128 + SIGINT, run.status) << run.out << run.err;
  EXPECT_LT(took, std::chrono::milliseconds(1000));
  EXPECT_EQ(0, Count(ReadText(work_ / "trace.log"), kDataWrite)) << "the board was written";
  const Outcome exported = Tool(work_, work_ / "none.toml", {"ledger", "export", "--ledger", db.connection()});
  EXPECT_EQ(2, static_cast<int>(Lines(exported.out).size())) << exported.out;
  const Outcome audit = Tool(work_, work_ / "none.toml", {"ledger", "audit", "--ledger", db.connection()});
  EXPECT_EQ("total: duplicates 0, unfinished 0, failed 0, gaps 0\n", audit.out);
}

INSTANTIATE_TEST_SUITE_P(Engines, LedgerLine, ::testing::Values("sqlite", "postgresql"));

// The server cuts the station's session while the board is being verified:
// the record is tried again on a new connection, and the board is ok.
TEST(LedgerServer, AConnectionCutAfterTheWritesIsTriedAgain) {
  if (std::getenv("QV_LEDGER_PG") == nullptr && !fs::exists(QV_LEDGER_PG_FILE)) GTEST_SKIP() << "no PostgreSQL";
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  OwnServer server;
  ASSERT_TRUE(server.Start(work / "pg"));
  TestDatabase db;
  bool skip = false;
  std::string why;
  ASSERT_TRUE(db.Make("postgresql", &skip, &why)) << why;
  PgServer pg;
  ASSERT_TRUE(FindPgServer(&pg, &why)) << why;
  // Word 16 fails nine times and the read-back pauses after every word.
  const fs::path slow = World(work, 1, 256,
                              "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = 0x40\n"
                              "times = 9\nresult = 0x80004005\n",
                              "slow.toml");
  const pid_t pid = Start(work, slow, Under().tool,
                          {"--json", "eeprom", "write", "t.bin", "--serial", "SN{n:04}", "--ledger", db.connection(),
                           "--no-backup", "--station", "st1"},
                          "tool");
  ASSERT_TRUE(WaitFor(work / "trace.log", kDataWrite));
  odbc::Connection admin;
  odbc::Error e;
  ASSERT_TRUE(admin.Connect(pg.socket, 10, &e)) << e.Describe();
  {
    odbc::Statement st(admin);
    ASSERT_TRUE(st.Execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                           "current_database() AND pid <> pg_backend_pid()",
                           {}, &e))
        << e.Describe();
  }
  const Outcome run = Finish(pid, work, "tool");
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"ok\":true,")) << run.out;
  EXPECT_NE(std::string::npos, run.err.find("ledger: connection lost; trying again for SN0001")) << run.err;
  const Outcome exported = Tool(work, work / "none.toml", {"ledger", "export", "--ledger", db.connection()});
  EXPECT_NE(std::string::npos, exported.out.find(",SN0001,ok,")) << exported.out;
  EXPECT_NE(std::string::npos, exported.out.find(",verified,")) << exported.out;
}

// A good part whose row cannot be settled (the ledger kept locked past the
// station's wait): reported as written but not recorded, not as a failed
// write; its reservation stays open and the next run that finds the part
// settles it.
TEST(LedgerServer, AGoodPartThatCouldNotBeRecordedIsSettledByTheNextRun) {
  if (!Under().launcher.empty()) {
    GTEST_SKIP() << "under Wine the SQLite driver's wait for a lock outlasts its Timeout (a run was seen waiting "
                    "166 s): not yet understood";
  }
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  TestDatabase db;
  bool skip = false;
  std::string why;
  ASSERT_TRUE(db.Make("sqlite", &skip, &why)) << why;
  const std::string ledger = db.connection() + ";Timeout=1000";  // a wait of 1 s, not 10
  const std::vector<std::string> args = {"--json", "eeprom", "write", "t.bin", "--serial", "SN{n:04}", "--ledger",
                                         ledger, "--no-backup", "--station", "st1"};
  // Word 16 fails nine times and the read-back pauses after every word.
  const fs::path slow = World(work, 1, 256,
                              "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = 0x40\n"
                              "times = 9\nresult = 0x80004005\n",
                              "slow.toml");
  const pid_t pid = Start(work, slow, Under().tool, args, "tool");
  ASSERT_TRUE(WaitFor(work / "trace.log", kDataWrite));
  odbc::Connection other;
  odbc::Error e;
  ASSERT_TRUE(other.Connect(db.connection(), 10, &e) && other.SetAutocommit(false, &e)) << e.Describe();
  {
    odbc::Statement st(other);
    ASSERT_TRUE(st.Execute("UPDATE qvtool_series SET next_number = next_number", {}, &e)) << e.Describe();
  }
  Outcome run = Finish(pid, work, "tool");
  other.Rollback();
  EXPECT_EQ(1, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"recorded\":false")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("\"words_written\":64")) << run.out;
  Outcome audit = Tool(work, work / "none.toml", {"ledger", "audit", "--ledger", ledger});
  EXPECT_NE(std::string::npos, audit.out.find("unfinished SN0001: row 1")) << audit.out;

  run = Tool(work, World(work), args);
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"SN0001\",\"adopted\":true")) << run.out;
  audit = Tool(work, work / "none.toml", {"ledger", "audit", "--ledger", ledger});
  EXPECT_EQ(0, audit.status) << audit.out;
  EXPECT_EQ("total: duplicates 0, unfinished 0, failed 0, gaps 0\n", audit.out);
  const Outcome exported = Tool(work, work / "none.toml", {"ledger", "export", "--ledger", ledger});
  const std::vector<std::string> lines = Lines(exported.out);
  ASSERT_EQ(3u, lines.size()) << exported.out;
  EXPECT_NE(std::string::npos, lines[1].find(",written,")) << lines[1];
  EXPECT_NE(std::string::npos, lines[2].find(",adopted,")) << lines[2];
}

// Four stations of 32 boards each at once: one connection per station, well
// inside PostgreSQL's default 100, and every board numbered once.
TEST(LedgerServer, FourStationsOf32BoardsOnTheDefaultConnections) {
  if (!Under().launcher.empty()) GTEST_SKIP() << "under Wine one program runs at a time per prefix";
  if (std::getenv("QV_LEDGER_PG") == nullptr && !fs::exists(QV_LEDGER_PG_FILE)) GTEST_SKIP() << "no PostgreSQL";
  if (std::getenv("QV_LEDGER_PG") == nullptr) setenv("QV_LEDGER_PG", QV_LEDGER_PG_FILE, 1);
  const fs::path work = Work();
  TestDatabase db;
  bool skip = false;
  std::string why;
  ASSERT_TRUE(db.Make("postgresql", &skip, &why)) << why;
  constexpr int kStations = 4, kBoards = 32;
  std::vector<pid_t> runs;
  for (int s = 1; s <= kStations; ++s) {
    const fs::path dir = work / ("st" + std::to_string(s));
    fs::create_directories(dir);
    ASSERT_EQ(0, Template(dir, "t.bin").status);
    runs.push_back(Start(dir, World(dir, kBoards), Under().tool,
                         {"--json", "eeprom", "write", "t.bin", "--all", "--serial", "SN{n:04}", "--ledger",
                          db.connection(), "--no-backup", "--station", "st" + std::to_string(s)},
                         "run"));
  }
  for (int s = 1; s <= kStations; ++s) {
    const Outcome run = Finish(runs[s - 1], work / ("st" + std::to_string(s)), "run");
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_EQ(kBoards, Count(run.out, "\"ok\":true")) << run.err;
  }
  const Outcome audit = Tool(work, work / "none.toml", {"ledger", "audit", "--ledger", db.connection()});
  EXPECT_EQ(0, audit.status) << audit.out;
  EXPECT_EQ("total: duplicates 0, unfinished 0, failed 0, gaps 0\n", audit.out);
  const Outcome exported = Tool(work, work / "none.toml", {"ledger", "export", "--ledger", db.connection()});
  EXPECT_EQ(kStations * kBoards + 1, static_cast<int>(Lines(exported.out).size()));
}

// Runs sql on the server as its superuser (over the socket); false with why.
bool AsAdmin(const std::string &sql, std::string *why) {
  PgServer pg;
  if (!FindPgServer(&pg, why)) return false;
  odbc::Connection c;
  odbc::Error e;
  if (!c.Connect(pg.socket, 10, &e)) {
    *why = e.Describe();
    return false;
  }
  odbc::Statement st(c);
  if (!st.Execute(sql, {}, &e)) {
    *why = sql + ": " + e.Describe();
    return false;
  }
  return true;
}

// Login roles of the case's own, dropped at its end (roles are the
// cluster's, not the schema's).
struct Roles {
  std::vector<std::string> names;
  ~Roles() {
    std::string why;
    for (const std::string &name : names) {
      if (!AsAdmin("DROP OWNED BY " + name, &why) || !AsAdmin("DROP ROLE " + name, &why))
        std::fprintf(stderr, "%s\n", why.c_str());
    }
  }
};

// The answer to one request, as read off a socket to 127.0.0.1:port.
std::string Ask(int port, const std::string &request) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0 &&
      send(s, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;)
      reply.append(buffer, static_cast<size_t>(n));
  }
  close(s);
  return reply;
}

// `ledger serve` on a role that may only SELECT: the page and its JSON
// served, and Ctrl-C ends it with 130. tag names its output files.
void ExpectTheLinePageServed(const fs::path &work, const std::string &connection, const std::string &tag) {
  const pid_t pid = Start(work, work / "none.toml", Under().tool,
                          {"ledger", "serve", "--ledger", connection, "--http", "127.0.0.1:0"}, tag);
  // The port whole: digits and the '/' after them.
  const std::string mark = "serving http://127.0.0.1:";
  int port = 0;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !port && std::chrono::steady_clock::now() < until;) {
    const std::string said = ReadText(work / (tag + ".err"));
    const size_t at = said.find(mark);
    const size_t end = at == std::string::npos ? at : said.find_first_not_of("0123456789", at + mark.size());
    if (end != std::string::npos && said[end] == '/') port = std::atoi(said.c_str() + at + mark.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!port) {
    kill(pid, SIGKILL);
    Finish(pid, work, tag);
    FAIL() << "never served: " << ReadText(work / (tag + ".err"));
  }
  // Each with what the station st1 did: its board SN0001.
  const struct {
    const char *target, *holds;
  } kAsked[] = {{"/api/line", "\"station\":\"st1\""},
                {"/", "<h2>st1</h2>"},
                {"/api/boards/SN0001", "SN0001"}};
  for (const auto &asked : kAsked) {
    const std::string reply = Ask(port, std::string("GET ") + asked.target +
                                            " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                            "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(0u, reply.find("HTTP/1.1 200 "))
        << asked.target << ": " << reply << ReadText(work / (tag + ".err"));
    EXPECT_NE(std::string::npos, reply.find(asked.holds)) << asked.target << ": " << reply;
  }
  const pid_t windows = Under().launcher.empty() ? 0 : WindowsProgramIn(work);
  kill(windows > 0 ? windows : pid, SIGINT);
  const Outcome served = Finish(pid, work, tag);
  EXPECT_EQ(128 + SIGINT, served.status) << served.err;
  EXPECT_EQ(std::string::npos, served.err.find("permission denied")) << served.err;
}

// The README's setup on PostgreSQL: the DBA makes the tables (`ledger init`
// as their owner, or the SQL `ledger init --print-sql` prints), a station's
// role has row rights only (no CREATE anywhere: PostgreSQL 15's public gives
// none), a reader's role SELECT only. The station runs no DDL; the reader
// audits, exports and serves the line page, and cannot write.
TEST(LedgerServer, TheSetupWithADbaARowRightsStationAndAReader) {
  if (std::getenv("QV_LEDGER_PG") == nullptr && !fs::exists(QV_LEDGER_PG_FILE)) GTEST_SKIP() << "no PostgreSQL";
  if (std::getenv("QV_LEDGER_PG") == nullptr) setenv("QV_LEDGER_PG", QV_LEDGER_PG_FILE, 1);
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work);
  const Outcome printed = Tool(work, work / "none.toml", {"ledger", "init", "--print-sql"});
  ASSERT_EQ(0, printed.status) << printed.err;
  for (const char *how : {"init", "print-sql"}) {
    SCOPED_TRACE(how);
    TestDatabase db;
    bool skip = false;
    std::string why;
    ASSERT_TRUE(db.Make("postgresql", &skip, &why)) << why;
    if (std::string(how) == "init") {
      const Outcome init = Tool(work, work / "none.toml", {"ledger", "init", "--ledger", db.connection()});
      ASSERT_EQ(0, init.status) << init.err;
    } else {
      for (const std::string &sql : Lines(printed.out)) ASSERT_TRUE(db.Run(sql.substr(0, sql.size() - 1), &why)) << why;
    }
    // The schema as the connection names it, from its search_path setting.
    const std::string c = db.connection();
    const size_t at = c.find("SET search_path TO ") + 19;
    std::string schema = c.substr(at, c.find('}', at) - at);
    // Statements are ASCII: the name's ü by its code point.
    schema.replace(schema.find("\xc3\xbc"), 2, "\\00fc").insert(0, "U&");
    Roles roles;
    const std::string tag = std::to_string(getpid()) + (std::string(how) == "init" ? "a" : "b");
    const std::string station = "qv_station_" + tag, reader = "qv_reader_" + tag;
    for (const std::string &sql :
         {"CREATE ROLE " + station + " LOGIN", "CREATE ROLE " + reader + " LOGIN"}) {
      ASSERT_TRUE(AsAdmin(sql, &why)) << why;
      roles.names.push_back(sql.substr(12, sql.find(' ', 12) - 12));
    }
    for (const std::string &sql : {"GRANT USAGE ON SCHEMA " + schema + " TO " + station + ", " + reader,
                                   "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + schema + " TO " +
                                       station,
                                   "GRANT USAGE ON ALL SEQUENCES IN SCHEMA " + schema + " TO " + station,
                                   "GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " + reader}) {
      ASSERT_TRUE(db.Run(sql, &why)) << why;
    }
    auto as = [&](const std::string &role) {
      std::string text = c;
      const size_t user = text.find("Username=qvtool");
      return text.replace(user, 15, "Username=" + role);
    };
    fs::remove(work / "eeprom0.bin");
    Outcome run = Tool(work, world, {"--json", "eeprom", "write", "t.bin", "--serial", "SN{n:04}", "--ledger",
                                     as(station), "--no-backup", "--station", "st1"});
    ASSERT_EQ(0, run.status) << run.out << run.err;
    const Outcome audit = Tool(work, work / "none.toml", {"ledger", "audit", "--ledger", as(reader)});
    EXPECT_EQ(0, audit.status) << audit.out << audit.err;
    EXPECT_EQ("total: duplicates 0, unfinished 0, failed 0, gaps 0\n", audit.out);
    const Outcome exported = Tool(work, work / "none.toml", {"ledger", "export", "--ledger", as(reader)});
    EXPECT_EQ(0, exported.status) << exported.err;
    EXPECT_NE(std::string::npos, exported.out.find(",SN0001,ok,")) << exported.out;
    ExpectTheLinePageServed(work, as(reader), std::string("serve-") + how);
    fs::remove(work / "eeprom0.bin");
    run = Tool(work, world, {"eeprom", "write", "t.bin", "--serial", "SN{n:04}", "--ledger", as(reader),
                             "--no-backup", "--station", "st2"});
    EXPECT_NE(0, run.status);
    EXPECT_NE(std::string::npos, run.err.find("permission denied")) << run.err;
  }
}

}  // namespace
