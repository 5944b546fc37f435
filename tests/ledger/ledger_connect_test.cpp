// Opening a ledger that is not there, or with the wrong password: the error
// names the driver and the SQLSTATE, comes quickly and never shows the
// password.
#include <gtest/gtest.h>

#include <chrono>

#include "ledger_databases.h"
#include "ledger_store.h"

namespace {

struct Refused {
  const char *name;
  std::string connection;
  std::string secret;
  std::string says;  // the driver and SQLSTATE at least
};

void ExpectRefused(const Refused &c) {
  SCOPED_TRACE(c.name);
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  EXPECT_FALSE(Ledger::Open(c.connection, &error));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(error.rfind("ledger: cannot connect: ", 0), 0u) << error;
  EXPECT_NE(error.find(c.says), std::string::npos) << error;
  EXPECT_EQ(error.find(c.secret), std::string::npos) << error;
}

TEST(LedgerConnect, AnUnreachableLedgerSaysWhyAtOnce) {
  const Refused cases[] = {
      {"nothing listens",
       "Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=1;Database=line;Username=qv;Password=Tr0ub4dor-3",
       "Tr0ub4dor-3", "PostgreSQL Unicode: 08001 "},
      {"no such folder", "Driver=SQLite3;Database=/nonexistent-qvtool/ledger.db;PWD={Tr0ub;4dor}", "Tr0ub;4dor",
       "SQLite3: HY000 "},
      {"no such driver", "Driver=QV Nowhere;PWD=Tr0ub4dor-3", "Tr0ub4dor-3", "QV Nowhere: "},
  };
  for (const Refused &c : cases) ExpectRefused(c);
}

TEST(LedgerConnect, AWrongPasswordIsNeverShown) {
  PgServer server;
  std::string why;
  if (!FindPgServer(&server, &why)) {
    if (why.empty()) GTEST_SKIP() << "QV_LEDGER_PG unset: run through ctest, which starts the server";
    FAIL() << why;
  }
  // The right one opens the ledger: the one below fails for its password alone.
  std::string error;
  EXPECT_TRUE(Ledger::Open(server.loopback + ";Password=" + server.password, &error)) << error;
  const std::string wrong = "Wr0ng-" + server.password;
  ExpectRefused({"wrong password", server.loopback + ";Password=" + wrong, wrong, "PostgreSQL Unicode: 08001 "});
  ExpectRefused({"braced", server.loopback + ";PWD={" + wrong + "}", wrong, "password authentication failed"});
}

}  // namespace
