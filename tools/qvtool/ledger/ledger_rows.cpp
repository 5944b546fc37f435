/*
 * Runs the ledger's SQL and turns the results into rows, single numbers and change counts. Each
 * helper keeps its statement to itself and leaves the transaction open, so the caller groups
 * several calls and commits or rolls back once. Values travel as bound parameters, while the SQL
 * text is put together by the callers.
 */
#include "ledger_rows.h"

#include <ctime>
#include <limits>

#include "utc_text.h"

namespace ledger_sql {

// ReadRow reads these by position, 1 to 15, so a change in the order or number of columns must be
// made in both places.
const char kColumns[] =
    "id, pattern, number, serial, station, device, device_path, image_sha256, backup_sha256, words_written, "
    "state, error, started_utc, ended_utc, attempt_of";

std::string NowUtc() {
  return UtcText(std::time(nullptr));
}

namespace {

bool ReadRow(odbc::Statement &st, LedgerRow *row, odbc::Error *e) {
  int64_t words = 0;
  if (!st.Int64(1, &row->id, e) || !st.Text(2, &row->pattern, e) || !st.Int64(3, &row->number, e) ||
      !st.Text(4, &row->serial, e) || !st.Text(5, &row->station, e) || !st.Text(6, &row->device, e) ||
      !st.Text(7, &row->devicePath, e) || !st.Text(8, &row->imageSha256, e) ||
      !st.Text(9, &row->backupSha256, e) || !st.Int64(10, &words, e) || !st.Text(11, &row->state, e) ||
      !st.Text(12, &row->error, e) || !st.Text(13, &row->startedUtc, e) || !st.Text(14, &row->endedUtc, e) ||
      !st.Int64(15, &row->attemptOf, e))
    return false;
  // A stored count that does not fit an int becomes -1 instead of being cut to some plausible
  // number.
  if (words < std::numeric_limits<int>::min() || words > std::numeric_limits<int>::max()) words = -1;
  row->wordsWritten = static_cast<int>(words);
  return true;
}

bool HasControl(const std::string &text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, because where char is signed each byte of a UTF-8 letter would be negative and
    // pass for a control character.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // C1 as UTF-8: U+0080..U+009F.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80)
      return true;
  }
  return false;
}

}  // namespace

bool QueryRows(odbc::Connection &c, const std::string &where, const std::vector<odbc::Value> &values, size_t limit,
               std::vector<LedgerRow> *rows, odbc::Error *e) {
  odbc::Statement st(c);
  if (!st.Execute(std::string("SELECT ") + kColumns + " FROM qvtool_boards " + where, values, e)) return false;
  for (;;) {
    bool more = false;
    if (!st.Fetch(&more, e)) return false;
    if (!more) return true;
    LedgerRow row;
    if (!ReadRow(st, &row, e)) return false;
    rows->push_back(row);
    // Counts all that is in the vector, including rows there before the call, so callers that set
    // a limit pass an empty one.
    if (limit && rows->size() == limit) return true;
  }
}

bool QueryNumber(odbc::Connection &c, const std::string &sql, const std::vector<odbc::Value> &values,
                 int64_t *number, bool *null, odbc::Error *e) {
  odbc::Statement st(c);
  bool row = false;
  if (!st.Execute(sql, values, e) || !st.Fetch(&row, e)) return false;
  *null = true;
  // With no row *number is left as it was, so a caller has to look at *null before using it.
  if (row && !st.Int64(1, number, e, null)) return false;
  return true;
}

bool Change(odbc::Connection &c, const std::string &sql, const std::vector<odbc::Value> &values, int64_t *count,
            odbc::Error *e) {
  odbc::Statement st(c);
  // The count is of rows matched, even when a column is set to itself; HoldStation and StartSeries
  // use that to learn whether a row exists.
  return st.Execute(sql, values, e) && (!count || st.RowCount(count, e));
}

const char *ControlField(const LedgerRow &row) {
  const struct {
    const char *name;
    const std::string *text;
  } fields[] = {{"serial", &row.serial},   {"pattern", &row.pattern},        {"station", &row.station},
                {"device", &row.device},   {"device path", &row.devicePath}, {"state", &row.state},
                {"started", &row.startedUtc}};
  // The first hit in the order above is named. The names are string literals, so the pointer stays
  // valid after the array is gone.
  for (const auto &f : fields) {
    if (HasControl(*f.text)) return f.name;
  }
  return nullptr;
}

}  // namespace ledger_sql
