/*
 * Runs parameterised SQL over ODBC and turns a failed call into an Error holding the driver's own
 * records. A Connection has to connect before a Statement on it executes. Execute gets or reuses
 * the statement handle, binds the values and runs the text; RowCount, or Fetch followed by Text
 * and Int64, then reads the outcome on that same handle. Failures pass through SetError, which
 * reads the records at once, because the next call on a handle discards them. running_ is shared
 * between the executing thread and one calling Cancel, under runningLock_.
 */
#include "odbc_handles.h"

#include <cstddef>
#include <limits>

#include "connection_text.h"

namespace odbc {

namespace {

// Above U+FFFF a surrogate pair is made: U+1F600 less 0x10000 is 0xF600, whose top ten bits give
// D83D and low ten DE00. The code point is not checked here; Widen has done that.
void Append(std::basic_string<SQLWCHAR> *out, uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out->push_back(static_cast<SQLWCHAR>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<SQLWCHAR>(0xDC00 + (cp & 0x3FF)));
  } else {
    out->push_back(static_cast<SQLWCHAR>(cp));
  }
}

// The lead byte carries the length and the top bits, each later byte six more: U+20AC becomes E2
// 82 AC.
void Append(std::string *out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr uint32_t kReplacement = 0xFFFD;

// Every diagnostic record of a handle; a text longer than the buffer is
// asked for again at its full length.
std::vector<Diagnostic> Records(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<Diagnostic> records;
  if (handle == SQL_NULL_HANDLE) return records;
  // Records count from 1, and the call past the last one returns SQL_NO_DATA, which ends the loop.
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::basic_string<SQLWCHAR> text(512, 0);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, &text[0],
                                  static_cast<SQLSMALLINT>(text.size()), &length);
    // length leaves out the terminator, so a text of exactly 512 units was cut as well. The same
    // record i is read again, with one unit added for the terminator.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
      text.assign(static_cast<size_t>(length) + 1, 0);
      rc = SQLGetDiagRecW(type, handle, i, state, &native, &text[0], static_cast<SQLSMALLINT>(text.size()),
                          &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    if (length < 0) length = 0;
    size_t chars = static_cast<size_t>(length) < text.size() ? static_cast<size_t>(length) : text.size() - 1;
    Diagnostic d;
    d.sqlstate = Narrow(state, 5);
    d.native = native;
    d.text = Narrow(text.data(), chars);
    records.push_back(d);
  }
  return records;
}

// The handle must be the one that carries the records: for a failed allocation that is the parent,
// since the new handle does not exist. A null error is allowed and skips the reading.
void SetError(Error *error, const std::string &driver, SQLSMALLINT type, SQLHANDLE handle,
              const std::string &fallback) {
  if (!error) return;
  error->driver = driver;
  error->records = Records(type, handle);
  // Some calls fail without a record (SQL_INVALID_HANDLE): say which.
  if (error->records.empty()) error->records.push_back(Diagnostic{"", 0, fallback});
}

}  // namespace

std::basic_string<SQLWCHAR> Widen(const std::string &utf8) {
  std::basic_string<SQLWCHAR> out;
  // Enough for any input: one to three bytes give one unit, four give two, and a bad byte at most
  // one.
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    size_t more;
    // The smallest code point that needs this many bytes; anything lower is an overlong form, such
    // as C0 80 for zero.
    uint32_t least;
    if (c < 0x80) {
      Append(&out, c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, more = 1, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, more = 2, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, more = 3, least = 0x10000;
    } else {
      Append(&out, kReplacement);
      ++i;
      continue;
    }
    // j counts the bytes accepted, lead included, so it passes more only when every continuation
    // byte was there.
    size_t j = 1;
    for (; j <= more && i + j < n; ++j) {
      const unsigned char k = static_cast<unsigned char>(utf8[i + j]);
      if ((k & 0xC0) != 0x80) break;
      cp = (cp << 6) | (k & 0x3F);
    }
    // E2 82 41 stops at j = 2: one U+FFFD stands for the two bytes, and 41 is read next as "A". ED
    // A0 80 is complete but encodes the surrogate D800, so it is replaced too.
    if (j <= more || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      Append(&out, kReplacement);
      i += j;  // the bytes read so far; the one that broke the sequence starts anew
      continue;
    }
    Append(&out, cp);
    i += more + 1;
  }
  return out;
}

std::string Narrow(const SQLWCHAR *utf16, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const uint32_t u = static_cast<uint16_t>(utf16[i]);
    // D83D DE00 joins as 0x10000 + 0xF400 + 0x200 = 0x1F600. A high surrogate in the last place or
    // without a low one after it falls through to U+FFFD, and the next unit is judged by itself.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length) {
      const uint32_t low = static_cast<uint16_t>(utf16[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        Append(&out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    Append(&out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
  }
  return out;
}

std::string Error::Sqlstate() const { return records.empty() ? std::string() : records.front().sqlstate; }

std::string Error::Describe() const {
  std::string out = driver.empty() ? std::string("ODBC") : driver;
  out += ':';
  for (size_t i = 0; i < records.size(); ++i) {
    out += i ? "; " : " ";
    // Fallback records have no SQLSTATE, so only their text is shown, without a doubled space.
    if (!records[i].sqlstate.empty()) out += records[i].sqlstate + ' ';
    out += records[i].text;
  }
  for (char &c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Handles go in reverse order of their making: ODBC refuses to free a connection still connected,
// or an environment that still has a connection. Statements on this connection must be destroyed
// before it.
Connection::~Connection() {
  if (connected_) {
    // A transaction still open would make the disconnect fail.
    Rollback();
    SQLDisconnect(dbc_);
  }
  if (dbc_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

bool Connection::Connect(const std::string &text, int loginSeconds, Error *error) {
  std::string named;
  // Names the driver in errors until the driver itself can be asked, after connecting.
  if (!ConnectionValue(text, "Driver", &named)) ConnectionValue(text, "DSN", &named);
  // env_ stays set when a later step fails, so after such a failure another attempt needs a new
  // Connection.
  if (env_ != SQL_NULL_HENV) {
    if (error) *error = Error{named, {Diagnostic{"", 0, "already connected"}}};
    return false;
  }
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
  if (!SQL_SUCCEEDED(rc)) {
    env_ = SQL_NULL_HENV;
    if (error) *error = Error{named, {Diagnostic{"", 0, "no ODBC environment (is the driver manager installed?)"}}};
    return false;
  }
  // The version has to be declared before a connection handle is allocated, or the driver manager
  // refuses that call. It also settles the ODBC 3 behaviour Execute relies on, such as SQL_NO_DATA
  // for a change of no rows.
  rc = SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(rc)) {
    SetError(error, named, SQL_HANDLE_ENV, env_, "ODBC 3 refused");
    return false;
  }
  rc = SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
  if (!SQL_SUCCEEDED(rc)) {
    // Set back to null so that the destructor does not free a handle that was never made.
    dbc_ = SQL_NULL_HDBC;
    SetError(error, named, SQL_HANDLE_ENV, env_, "no connection handle");
    return false;
  }
  // The number travels in the pointer argument itself, not behind it. The result is ignored: a
  // driver without this timeout still gets to connect.
  if (loginSeconds > 0) {
    SQLSetConnectAttrW(dbc_, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(loginSeconds)), 0);
  }
  // ODBC string lengths are SQLSMALLINT, at most 32767. Counting bytes covers the wide form too,
  // as Widen never yields more units than bytes.
  if (text.size() > static_cast<size_t>(std::numeric_limits<SQLSMALLINT>::max())) {
    if (error) *error = Error{named, {Diagnostic{"", 0, "connection string too long"}}};
    return false;
  }
#ifdef _WIN32
  std::basic_string<SQLWCHAR> wide = Widen(text);
  rc = SQLDriverConnectW(dbc_, nullptr, &wide[0], SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
#else
  // The narrow entry point, the one place here: for a driver without W
  // entry points (SQLite3) unixODBC narrows a wide connection string with
  // the locale into a buffer sized by its UTF-16 count, which cuts a longer
  // UTF-8 string short or, with SQL_NTS, writes past it. Given UTF-8 bytes,
  // SQLite3 and PostgreSQL Unicode both take them as UTF-8, in any locale.
  std::string narrow = text;
  rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR *>(&narrow[0]), SQL_NTS, nullptr, 0, nullptr,
                        SQL_DRIVER_NOPROMPT);
#endif
  if (!SQL_SUCCEEDED(rc)) {
    SetError(error, named, SQL_HANDLE_DBC, dbc_, "connect failed");
    return false;
  }
  // Set only here, so the destructor rolls back and disconnects only what did connect.
  connected_ = true;
  if (!Info(SQL_DRIVER_NAME, &driver_, nullptr) || driver_.empty()) driver_ = named;
  return true;
}

// With autocommit off, a transaction starts with the next statement and lasts until Commit or
// Rollback. Turning it on again commits one that is open.
bool Connection::SetAutocommit(bool on, Error *error) {
  SQLRETURN rc = SQLSetConnectAttrW(
      dbc_, SQL_ATTR_AUTOCOMMIT,
      reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
  if (SQL_SUCCEEDED(rc)) return true;
  SetError(error, driver_, SQL_HANDLE_DBC, dbc_, "autocommit refused");
  return false;
}

// Ends the transaction for every statement on this connection, not just the last one run.
bool Connection::Commit(Error *error) {
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT);
  if (SQL_SUCCEEDED(rc)) return true;
  SetError(error, driver_, SQL_HANDLE_DBC, dbc_, "commit failed");
  return false;
}

void Connection::Rollback() {
  if (dbc_ != SQL_NULL_HDBC) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
}

bool Connection::Info(SQLUSMALLINT item, std::string *out, Error *error) {
  SQLWCHAR buffer[256] = {};
  SQLSMALLINT bytes = 0;
  // Both the buffer size given and the length returned are in bytes, hence the division below. A
  // cut value reports its full length, so chars is then held to 255, the units before the
  // terminator.
  SQLRETURN rc = SQLGetInfoW(dbc_, item, buffer, sizeof buffer, &bytes);
  if (!SQL_SUCCEEDED(rc)) {
    SetError(error, driver_, SQL_HANDLE_DBC, dbc_, "no such information");
    return false;
  }
  size_t chars = bytes < 0 ? 0 : static_cast<size_t>(bytes) / sizeof(SQLWCHAR);
  if (chars >= sizeof buffer / sizeof buffer[0]) chars = sizeof buffer / sizeof buffer[0] - 1;
  *out = Narrow(buffer, chars);
  return true;
}

bool Connection::Isolation(SQLULEN *level, Error *error) {
  SQLULEN value = 0;
  SQLRETURN rc = SQLGetConnectAttrW(dbc_, SQL_ATTR_TXN_ISOLATION, &value, sizeof value, nullptr);
  if (!SQL_SUCCEEDED(rc)) {
    SetError(error, driver_, SQL_HANDLE_DBC, dbc_, "isolation unknown");
    return false;
  }
  // The attribute is 32 bits wide; some drivers write only those.
  *level = value & 0xFFFFFFFFu;
  return true;
}

// ODBC wants no transaction open when this changes: commit or roll back first.
bool Connection::SetIsolation(SQLULEN level, Error *error) {
  SQLRETURN rc = SQLSetConnectAttrW(dbc_, SQL_ATTR_TXN_ISOLATION,
                                    reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(level)), 0);
  if (SQL_SUCCEEDED(rc)) return true;
  SetError(error, driver_, SQL_HANDLE_DBC, dbc_, "isolation refused");
  return false;
}

Statement::~Statement() {
  if (stmt_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

bool Statement::Allocate(Error *error) {
  if (stmt_ != SQL_NULL_HSTMT) {
    // Close what the last run left open and forget its parameters.
    SQLFreeStmt(stmt_, SQL_CLOSE);
    // The old bindings point into texts_, numbers_ and lengths_, which Execute is about to refill.
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
    return true;
  }
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection_.handle(), &stmt_);
  if (SQL_SUCCEEDED(rc)) return true;
  stmt_ = SQL_NULL_HSTMT;
  SetError(error, connection_.driver(), SQL_HANDLE_DBC, connection_.handle(), "no statement handle");
  return false;
}

// True means success. SQL_NO_DATA counts as a failure here, so callers for whom it is an ordinary
// answer test for it first.
bool Statement::Fail(SQLRETURN rc, Error *error) {
  if (SQL_SUCCEEDED(rc)) return true;
  SetError(error, connection_.driver(), SQL_HANDLE_STMT, stmt_, "statement failed");
  return false;
}

void Connection::Cancel() {
  // Held across SQLCancel, so Execute cannot clear running_ and go on to reuse the handle
  // meanwhile. With nothing running the call has no effect, and it is not remembered for the next
  // statement.
  std::lock_guard<std::mutex> hold(runningLock_);
  if (running_ != SQL_NULL_HSTMT) SQLCancel(running_);
}

bool Statement::Execute(const std::string &sql, std::initializer_list<Value> values, Error *error) {
  return Execute(sql, std::vector<Value>(values), error);
}

bool Statement::Execute(const std::string &sql, const std::vector<Value> &values, Error *error) {
  // unixODBC sizes the text it narrows for a driver without W entry points
  // by its UTF-16 count: anything past ASCII would overrun it.
  for (char c : sql) {
    // Checked before Allocate, so a refused text leaves the previous result open.
    if (static_cast<unsigned char>(c) >= 0x80) {
      if (error) *error = Error{connection_.driver(), {Diagnostic{"", 0, "statement text outside ASCII: " + sql}}};
      return false;
    }
  }
  if (!Allocate(error)) return false;
  // Filled whole before binding: the driver keeps the addresses.
  texts_.clear();
  numbers_.clear();
  lengths_.assign(values.size(), 0);
  texts_.reserve(values.size());
  numbers_.reserve(values.size());
  for (const Value &v : values) {
    if (v.isText)
      texts_.push_back(Widen(v.text));
    else
      numbers_.push_back(v.number);
  }
  // i follows the markers, t the texts and k the numbers: for "A7", 5, "B" the markers 1, 2, 3
  // take texts_[0], numbers_[0], texts_[1].
  size_t t = 0, k = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const SQLUSMALLINT marker = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc;
    if (values[i].isText) {
      std::basic_string<SQLWCHAR> &s = texts_[t++];
      lengths_[i] = static_cast<SQLLEN>(s.size() * sizeof(SQLWCHAR));
      // The column size counts characters, the length bytes. Size 0 is refused by some drivers, so
      // an empty text declares 1, while its length of 0 still sends "" rather than NULL.
      rc = SQLBindParameter(stmt_, marker, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, s.empty() ? 1 : s.size(), 0,
                            &s[0], lengths_[i], &lengths_[i]);
    } else {
      // For a fixed-size type the length entry only tells NULL from a value; 0 means a value.
      rc = SQLBindParameter(stmt_, marker, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &numbers_[k++], 0,
                            &lengths_[i]);
    }
    if (!Fail(rc, error)) return false;
  }
  // Bound first, then run directly: the PostgreSQL driver loses memory
  // when a statement it prepared fails, and each runs once anyway.
  std::basic_string<SQLWCHAR> text = Widen(sql);
  {
    std::lock_guard<std::mutex> hold(connection_.runningLock_);
    connection_.running_ = stmt_;
  }
  SQLRETURN rc = SQLExecDirectW(stmt_, &text[0], SQL_NTS);
  {
    // Cleared whether the run succeeded or failed, and before Fail reads the records, so a late
    // Cancel cannot touch the handle in between.
    std::lock_guard<std::mutex> hold(connection_.runningLock_);
    connection_.running_ = SQL_NULL_HSTMT;
  }
  // ODBC 3 says SQL_NO_DATA for a change that touched no row.
  if (rc == SQL_NO_DATA) return true;
  return Fail(rc, error);
}

bool Statement::RowCount(int64_t *count, Error *error) {
  // A driver that does not know the count gives -1, which is passed on as it is.
  SQLLEN n = 0;
  if (!Fail(SQLRowCount(stmt_, &n), error)) return false;
  *count = n;
  return true;
}

bool Statement::Fetch(bool *row, Error *error) {
  // *row means something only when the return is true; on a failure it is true as well.
  SQLRETURN rc = SQLFetch(stmt_);
  *row = rc != SQL_NO_DATA;
  if (rc == SQL_NO_DATA) return true;
  return Fail(rc, error);
}

bool Statement::Text(SQLUSMALLINT column, std::string *out, Error *error, bool *null) {
  std::basic_string<SQLWCHAR> all;
  SQLWCHAR buffer[1024];
  if (null) *null = false;
  // A long value comes in pieces of up to 1023 units, got telling what was left before each: 2500
  // units arrive as 1023, 1023 and 454. They are joined before Narrow runs, so a surrogate pair
  // split between two pieces survives.
  for (;;) {
    SQLLEN got = 0;
    SQLRETURN rc = SQLGetData(stmt_, column, SQL_C_WCHAR, buffer, sizeof buffer, &got);
    if (rc == SQL_NO_DATA) break;  // the previous piece was the last
    if (!Fail(rc, error)) return false;
    if (got == SQL_NULL_DATA) {
      if (null) *null = true;
      break;
    }
    const size_t room = sizeof buffer / sizeof buffer[0] - 1;
    size_t chars = (got == SQL_NO_TOTAL || static_cast<size_t>(got) / sizeof(SQLWCHAR) > room)
                       ? room
                       : static_cast<size_t>(got) / sizeof(SQLWCHAR);
    all.append(buffer, chars);
    // SQL_SUCCESS_WITH_INFO usually means more is to come; if it was another warning, the next
    // call answers SQL_NO_DATA and ends the loop.
    if (rc == SQL_SUCCESS) break;
  }
  *out = Narrow(all.data(), all.size());
  return true;
}

bool Statement::Int64(SQLUSMALLINT column, int64_t *out, Error *error, bool *null) {
  int64_t value = 0;
  SQLLEN got = 0;
  // On failure *out and *null are left as they were. Without null, a NULL cannot be told from a
  // stored 0.
  if (!Fail(SQLGetData(stmt_, column, SQL_C_SBIGINT, &value, 0, &got), error)) return false;
  if (null) *null = got == SQL_NULL_DATA;
  *out = got == SQL_NULL_DATA ? 0 : value;
  return true;
}

}  // namespace odbc
