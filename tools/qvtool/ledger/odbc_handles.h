// A thin layer over ODBC: each handle freed by its owner, a failure kept
// whole (the driver, every diagnostic record's SQLSTATE and text), text in
// and out as UTF-8 and handed to the W entry points as UTF-16 (but for the
// connection string on unixODBC: see Connect), values only ever as bound
// parameters.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace odbc {

struct Diagnostic {
  std::string sqlstate;  // five characters
  int32_t native = 0;
  std::string text;
};

struct Error {
  std::string driver;  // SQL_DRIVER_NAME; before a connection, the string's Driver or DSN
  std::vector<Diagnostic> records;

  // The first record's SQLSTATE, "" when the driver gave none.
  std::string Sqlstate() const;
  // One line: "DRIVER: SQLSTATE TEXT; SQLSTATE TEXT", line ends made spaces.
  std::string Describe() const;
};

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  // Connects without prompting; loginSeconds 0 leaves the driver's wait.
  bool Connect(const std::string &text, int loginSeconds, Error *error);
  bool SetAutocommit(bool on, Error *error);
  bool Commit(Error *error);
  // Ends the transaction; a rollback that fails has nothing left to undo.
  void Rollback();
  // A text item of SQLGetInfo (SQL_DBMS_NAME, SQL_DRIVER_NAME...).
  bool Info(SQLUSMALLINT item, std::string *out, Error *error);
  // The isolation level of the next transactions (SQL_TXN_*).
  bool Isolation(SQLULEN *level, Error *error);
  bool SetIsolation(SQLULEN level, Error *error);

  const std::string &driver() const { return driver_; }
  SQLHDBC handle() const { return dbc_; }

  // From another thread: asks the driver to stop the statement running on
  // this connection, if any (SQLCancel); it then fails with HY008.
  void Cancel();

 private:
  friend class Statement;
  std::mutex runningLock_;  // running_ is set, cleared and cancelled under it
  SQLHSTMT running_ = SQL_NULL_HSTMT;
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
  std::string driver_;
};

// A parameter: text (NULL never: the ledger stores "" for nothing) or a
// 64-bit number.
struct Value {
  Value(const std::string &s) : text(s) {}
  Value(const char *s) : text(s) {}
  Value(int64_t n) : isText(false), number(n) {}
  Value(int n) : isText(false), number(n) {}
  bool isText = true;
  std::string text;
  int64_t number = 0;
};

class Statement {
 public:
  explicit Statement(Connection &connection) : connection_(connection) {}
  ~Statement();
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  // Runs sql with values bound to its markers in order; a result set from
  // before is closed first. sql is ASCII: text outside it goes in a value.
  bool Execute(const std::string &sql, std::initializer_list<Value> values, Error *error);
  bool Execute(const std::string &sql, const std::vector<Value> &values, Error *error);
  // Rows changed by the last UPDATE, INSERT or DELETE.
  bool RowCount(int64_t *count, Error *error);
  // The next row of the result; *row false at its end.
  bool Fetch(bool *row, Error *error);
  // Column values of the current row (from 1, in order); NULL reads as ""
  // or 0 and sets *null when given.
  bool Text(SQLUSMALLINT column, std::string *out, Error *error, bool *null = nullptr);
  bool Int64(SQLUSMALLINT column, int64_t *out, Error *error, bool *null = nullptr);

 private:
  bool Allocate(Error *error);
  bool Fail(SQLRETURN rc, Error *error);

  Connection &connection_;
  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
  // What the bound parameters point at, alive until the next Execute.
  std::vector<std::basic_string<SQLWCHAR>> texts_;
  std::vector<int64_t> numbers_;
  std::vector<SQLLEN> lengths_;
};

// UTF-8 and UTF-16 both ways; a byte sequence that is not UTF-8, or a lone
// surrogate, becomes U+FFFD.
std::basic_string<SQLWCHAR> Widen(const std::string &utf8);
std::string Narrow(const SQLWCHAR *utf16, size_t length);

}  // namespace odbc
