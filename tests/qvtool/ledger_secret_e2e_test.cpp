// The ledger's password end to end: never taken from an argument (which
// every local user reads in ps), never shown back, not even by the Windows
// build's code-page check; taken from the file QVTOOL_LEDGER_PASSWORD_FILE
// names when that file is its owner's alone.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ledger_databases.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

bool UnderWine() { return !Under().launcher.empty(); }

TEST(LedgerSecret, APasswordInAnArgumentIsRefusedAndNeverShown) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work);
  const std::string sqlite = "Driver=SQLite3;Database=" + (work / "l.db").string();
  struct Case {
    std::vector<std::string> args;
    const char *said;       // on the Linux build
    const char *saidOnWine;  // Wine's code page lacks '中': the argument check speaks first
  };
  const Case cases[] = {
      {{"eeprom", "write", "t.bin", "--serial", "SN{n}", "--ledger", sqlite + ";PWD=Sesame-4711"},
       "a password in an argument", "a password in an argument"},
      {{"--json", "ledger", "audit", "--ledger", sqlite + ";Password={Sesame;4711}"}, "a password in an argument",
       "a password in an argument"},
      {{"ledger", "export", "--ledger", sqlite + ";pwd=Sesame\xe4\xb8\xad"}, "a password in an argument",
       "argument 4 (after --ledger) holds a character this system's code page cannot store"},
      {{"--json", "ledger", "audit", "--ledger=" + sqlite + ";PWD=Sesame\xe4\xb8\xad"}, "a password in an argument",
       "argument 4 (--ledger) holds a character this system's code page cannot store"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.back());
    fs::remove(work / "trace.log");
    const Outcome run = Tool(work, world, c.args);
    EXPECT_EQ(2, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.err.find(UnderWine() ? c.saidOnWine : c.said)) << run.err;
    EXPECT_EQ(std::string::npos, (run.out + run.err).find("Sesame")) << run.out << run.err;
    EXPECT_EQ(0, Count(ReadText(work / "trace.log"), kDataWrite)) << "a board was touched";
    EXPECT_FALSE(fs::exists(work / "l.db")) << "the ledger was opened";
  }
}

// On the tests' PostgreSQL server, reached over 127.0.0.1 where it asks for
// the password.
TEST(LedgerSecret, ThePasswordFileGivesThePasswordWhenItIsTheOwnersAlone) {
  PgServer server;
  std::string why;
  if (!FindPgServer(&server, &why)) GTEST_SKIP() << (why.empty() ? "no PostgreSQL server" : why);
  TestDatabase db;
  bool skip = false;
  ASSERT_TRUE(db.Make("postgresql", &skip, &why)) << why;
  const fs::path work = Work();
  const fs::path world = World(work, 0);
  // Its tables made over the socket (trusted), as a DBA would: the audit
  // makes none.
  const Outcome init = Tool(work, world, {"ledger", "init", "--ledger", db.connection()});
  ASSERT_EQ(0, init.status) << init.out << init.err;
  // The test's own schema, over the loopback.
  setenv("QVTOOL_LEDGER", (server.loopback + db.connection().substr(server.socket.size())).c_str(), 1);
  setenv("QVTOOL_LEDGER_PASSWORD_FILE", "pass", 1);
  const struct {
    std::string text;
    unsigned mode;
    int status;       // Linux; under Wine the mode is not looked at
    const char *said;
  } cases[] = {
      {server.password + "\n", 0600, 0, "total: duplicates 0"},
      {"Wrong-4711\n", 0600, 3, "ledger: cannot connect"},
      {server.password + "\n", 0644, 2, "can be read by others (mode 0644)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.said);
    fs::remove(work / "pass");
    WriteText(work / "pass", c.text);
    fs::permissions(work / "pass", static_cast<fs::perms>(c.mode));
    const Outcome audit = Tool(work, world, {"ledger", "audit"});
    const bool modeSeen = !UnderWine() || c.mode == 0600;
    EXPECT_EQ(modeSeen ? c.status : 0, audit.status) << audit.out << audit.err;
    if (modeSeen) {
      EXPECT_NE(std::string::npos, (audit.out + audit.err).find(c.said)) << audit.out << audit.err;
    }
    EXPECT_EQ(std::string::npos, (audit.out + audit.err).find("Wrong-4711")) << audit.err;
    EXPECT_EQ(std::string::npos, (audit.out + audit.err).find(server.password)) << audit.err;
  }
  unsetenv("QVTOOL_LEDGER_PASSWORD_FILE");
  unsetenv("QVTOOL_LEDGER");
}

}  // namespace
