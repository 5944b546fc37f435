// Empty ledger databases for the tests, on both engines: a SQLite3 file in
// a folder of its own, or a schema of its own on the private PostgreSQL that
// pg_server.sh started (its connection file named by QV_LEDGER_PG).
#pragma once

#include <string>

// What pg_server.sh wrote; false with the reason, or with reason "" when
// the tests run outside ctest and no server was started for them.
struct PgServer {
  std::string socket;    // connection string over the socket, trusted
  std::string loopback;  // over 127.0.0.1, without its password
  std::string password;
};
bool FindPgServer(PgServer *server, std::string *why);

// Makes an empty database for engine "sqlite" or "postgresql" and removes
// it when done.
class TestDatabase {
 public:
  TestDatabase() = default;
  ~TestDatabase();
  TestDatabase(const TestDatabase &) = delete;
  TestDatabase &operator=(const TestDatabase &) = delete;

  // False with the reason; *skip when the engine is not there to test.
  bool Make(const std::string &engine, bool *skip, std::string *why);
  const std::string &connection() const { return connection_; }
  // The SQLite3 database file; "" on PostgreSQL.
  std::string file() const { return folder_.empty() ? "" : folder_ + "/ledger.db"; }
  // Runs sql outside the ledger (to plant what a test looks for).
  bool Run(const std::string &sql, std::string *why) const;

 private:
  std::string connection_;
  std::string folder_;  // SQLite
  std::string schema_;  // PostgreSQL, as the statements name it
  std::string admin_;
};
