#include "ledger_databases.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "odbc_handles.h"

namespace {

std::atomic<int> counter{0};

// The process id keeps parallel test processes apart and the counter keeps databases within one
// apart: process 4321 gets 4321_1, then 4321_2.
std::string UniqueName() { return std::to_string(getpid()) + "_" + std::to_string(++counter); }

bool Execute(const std::string &connection, const std::string &sql, std::string *why) {
  odbc::Connection c;
  odbc::Error e;
  if (!c.Connect(connection, 10, &e)) {
    *why = "connect: " + e.Describe();
    return false;
  }
  odbc::Statement st(c);
  if (!st.Execute(sql, {}, &e)) {
    *why = sql + ": " + e.Describe();
    return false;
  }
  return true;
}

}  // namespace

bool FindPgServer(PgServer *server, std::string *why) {
#ifdef QV_LEDGER_PG_FILE
  // The executable's own server, when ctest started it (its Wine runs get no
  // variable of their own for it); the variable names it for the others and
  // for whoever restarts it.
  if (std::getenv("QV_LEDGER_PG") == nullptr && std::filesystem::exists(QV_LEDGER_PG_FILE)) {
    setenv("QV_LEDGER_PG", QV_LEDGER_PG_FILE, 1);
  }
#endif
  const char *file = std::getenv("QV_LEDGER_PG");
  if (!file) {
    *why = "";
    return false;
  }
  std::ifstream in(file);
  if (!std::getline(in, server->socket) || !std::getline(in, server->loopback) ||
      !std::getline(in, server->password)) {
    *why = std::string("no PostgreSQL connection in ") + file;
    return false;
  }
  return true;
}

bool TestDatabase::Make(const std::string &engine, bool *skip, std::string *why) {
  *skip = false;
  if (engine == "sqlite") {
    // A name outside ASCII, in whatever locale the tests run (C, unless told).
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qvtool-ledger-Prüfstand-" + UniqueName());
    std::error_code ec;
    // create_directories returns false for a folder that already exists, so one left by an earlier
    // process with the same id has to go first.
    std::filesystem::remove_all(dir, ec);
    if (!std::filesystem::create_directories(dir, ec)) {
      *why = "cannot make " + dir.string();
      return false;
    }
    folder_ = dir.string();
    connection_ = "Driver=SQLite3;Database=" + file();
    return true;
  }
  PgServer server;
  if (!FindPgServer(&server, why)) {
    *skip = why->empty();
    if (*skip) *why = "QV_LEDGER_PG unset: run through ctest, which starts the server";
    return false;
  }
  // Outside ASCII too, here in the connection string: the statements name it
  // by its code points.
  const std::string name = UniqueName();
  schema_ = "U&\"pr\\00fcf_" + name + "\"";
  if (!Execute(server.socket, "CREATE SCHEMA " + schema_, why)) {
    // With the name cleared, the destructor does not try to drop a schema that was not created.
    schema_.clear();
    return false;
  }
  admin_ = server.socket;
  // The search path makes unqualified table names land in this schema on each new connection. The
  // literal is split because \xbc followed directly by f would read as one longer hex escape.
  connection_ = server.socket + ";ConnSettings={SET search_path TO \"pr\xc3\xbc" "f_" + name + "\"}";
  return true;
}

bool TestDatabase::Run(const std::string &sql, std::string *why) const { return Execute(connection_, sql, why); }

TestDatabase::~TestDatabase() {
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  if (!schema_.empty()) {
    std::string why;
    Execute(admin_, "DROP SCHEMA " + schema_ + " CASCADE", &why);
  }
}
