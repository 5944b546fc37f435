// The ledger's text: connection strings with their passwords hidden, UTF-16
// for the W entry points, the export and the audit as lines.
#include <gtest/gtest.h>

#include "connection_text.h"
#include "ledger_report.h"
#include "odbc_handles.h"

namespace {

// The tests call the text functions with values built in memory and compare what comes back with
// literal strings, so no database or driver takes part. Connection strings and UTF-16 go through
// tables of input and expected output. The report tests build rows with Row(), which varies id,
// state and error and fixes the other inputs, then hand them to ExportCsv or place them in an
// AuditReport. That report holds lists and counts side by side, and nothing here keeps them in
// step: a test sets both, and AuditText and AuditFails are expected to trust the counts.
TEST(ConnectionText, RedactsEveryFormOfPassword) {
  struct Case {
    // The key keeps its spelling and the blanks before '=', while the value goes with its blanks:
    // " PwD = hunter2 ;" becomes " PwD =***;". In a braced value "}}" is a literal brace, so
    // {hun;ter}}2} is one value despite its semicolon. A brace that never closes takes the rest of
    // the string with it, Port=5 included.
    const char *in, *out;
  } cases[] = {
      {"Driver=SQLite3;Database=/x.db", "Driver=SQLite3;Database=/x.db"},
      {"DSN=line;UID=qv;PWD=hunter2", "DSN=line;UID=qv;PWD=***"},
      {"Servername=h;Password=hunter2;Port=5", "Servername=h;Password=***;Port=5"},
      {"pwd=hunter2;PASSWORD=other", "pwd=***;PASSWORD=***"},
      {" PwD = hunter2 ;Port=5", " PwD =***;Port=5"},
      {"PWD={hun;ter}}2};Port=5", "PWD=***;Port=5"},
      {"PWD= {a;b};Port=5", "PWD=***;Port=5"},
      {"PWD={never closed;Port=5", "PWD=***"},
      {"PWD=;Port=5", "PWD=***;Port=5"},
      {"Database={PWD=x};NOPWD=1;PWDX=2", "Database={PWD=x};NOPWD=1;PWDX=2"},
      {"Driver={PostgreSQL Unicode};;odd;Password=s", "Driver={PostgreSQL Unicode};;odd;Password=***"},
  };
  // The input serves as the failure message, since the rows carry no names.
  for (const Case &c : cases) EXPECT_EQ(RedactConnection(c.in), c.out) << c.in;
}

TEST(ConnectionText, HidesPasswordsEchoedInDiagnostics) {
  const std::string connection = "Driver=x;UID=qv;PWD={se;cr}}et};Password=plain99";
  // The first password appears in both forms a message may quote: raw, with braces and "}}", and
  // decoded as se;cr}et. Hiding just one would leak the other. The user name qv has to stay
  // readable.
  EXPECT_EQ(HidePasswords("bad PWD={se;cr}}et} and se;cr}et, user plain99 qv", connection),
            "bad PWD=*** and ***, user *** qv");
  EXPECT_EQ(HidePasswords("nothing to hide", "Driver=x"), "nothing to hide");

  std::string value;
  // The key is matched without regard to case, and the value comes back unquoted, with "}}"
  // reduced to one brace.
  EXPECT_TRUE(ConnectionValue(connection, "pwd", &value));
  EXPECT_EQ(value, "se;cr}et");
  EXPECT_TRUE(ConnectionValue("driver={PostgreSQL Unicode};Driver=Other", "DRIVER", &value));
  EXPECT_EQ(value, "PostgreSQL Unicode");  // the first one counts, as for the driver manager
  EXPECT_FALSE(ConnectionValue(connection, "Timeout", &value));
}

TEST(Utf16, RoundTripsAndReplacesBrokenBytes) {
  struct Case {
    std::string utf8;
    // Held as uint16_t so that the comparison does not depend on the type the ODBC headers choose
    // for SQLWCHAR.
    std::vector<uint16_t> units;
    // Equal to utf8 when the input is valid. A broken sequence becomes a single U+FFFD, so c0 af
    // gives one unit and not two, but the A that interrupts c3 is kept as a character.
    std::string back;  // what the units read as
  } cases[] = {
      {"A", {0x41}, "A"},
      {"\xc3\xbc", {0xFC}, "\xc3\xbc"},                                 // ü
      {"\xe2\x82\xac", {0x20AC}, "\xe2\x82\xac"},                       // €
      {"\xf0\x9f\x98\x80", {0xD83D, 0xDE00}, "\xf0\x9f\x98\x80"},       // a surrogate pair
      {"\xff" "A", {0xFFFD, 0x41}, "\xef\xbf\xbd" "A"},                  // not UTF-8 at all
      {"\xc3" "A", {0xFFFD, 0x41}, "\xef\xbf\xbd" "A"},                  // cut short
      {"\xc0\xaf", {0xFFFD}, "\xef\xbf\xbd"},                            // overlong '/'
      {"\xed\xa0\x80", {0xFFFD}, "\xef\xbf\xbd"},                        // a surrogate in UTF-8
      {"\xf4\x90\x80\x80", {0xFFFD}, "\xef\xbf\xbd"},                    // past U+10FFFF
      {"\xf0\x9f\x98", {0xFFFD}, "\xef\xbf\xbd"},                        // cut at the end
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    std::basic_string<SQLWCHAR> wide = odbc::Widen(c.utf8);
    EXPECT_EQ(std::vector<uint16_t>(wide.begin(), wide.end()), c.units);
    EXPECT_EQ(odbc::Narrow(wide.data(), wide.size()), c.back);
  }
  // Neither surrogate has a partner: the low one comes first and the high one is the last unit
  // within the length.
  const SQLWCHAR lone[] = {0xDC00, 0x41, 0xD800};
  EXPECT_EQ(odbc::Narrow(lone, 3), "\xef\xbf\xbd" "A" "\xef\xbf\xbd");
}

LedgerRow Row(int64_t id, const std::string &state, const std::string &error = "") {
  LedgerRow r;
  r.id = id;
  r.pattern = "SN{n:04}";
  r.number = id;
  // Matches the pattern for ids of one digit: 7 gives SN0007, but 10 would give SN00010. Rows with
  // larger ids are used where the expected text shows no serial of theirs.
  r.serial = "SN000" + std::to_string(id);
  r.station = "S1";
  r.device = "QV-2000";
  r.devicePath = "usb-1";
  r.imageSha256 = "aa";
  r.backupSha256 = "bb";
  r.wordsWritten = 64;
  r.state = state;
  r.error = error;
  r.startedUtc = "2024-05-01T10:00:00Z";
  // A reserved row has no end time yet, which makes the export fall back to the start time in its
  // first column.
  r.endedUtc = state == "reserved" ? "" : "2024-05-01T10:00:09Z";
  return r;
}

TEST(LedgerReport, ExportCsvNamesResultsAndQuotes) {
  // Quotes, a comma and a line break in one field: the quotes are doubled and the field is
  // wrapped, but the break stays raw, so this record spans two lines of text.
  LedgerRow odd = Row(4, "failed", "verify: \"word\" 3, 5\r\nagain");
  odd.device = "QV,2000";
  odd.station = "line \"A\"";
  // Verified and adopted both export as ok, and released exports as failed. The error is appended
  // when there is one, hence "failed" for row 5 and "failed: no board" for row 6.
  const std::string csv = ExportCsv({Row(1, "verified"), Row(2, "adopted"), Row(3, "reserved"), odd,
                                     Row(5, "released"), Row(6, "released", "no board")});
  EXPECT_EQ(csv,
            "time,device,serial,result,sha256,path,pattern,number,station,backup_sha256,words_written,state,"
            "started_utc,ended_utc,error\n"
            "2024-05-01T10:00:09Z,QV-2000,SN0001,ok,aa,usb-1,SN{n:04},1,S1,bb,64,verified,"
            "2024-05-01T10:00:00Z,2024-05-01T10:00:09Z,\n"
            "2024-05-01T10:00:09Z,QV-2000,SN0002,ok,aa,usb-1,SN{n:04},2,S1,bb,64,adopted,"
            "2024-05-01T10:00:00Z,2024-05-01T10:00:09Z,\n"
            "2024-05-01T10:00:00Z,QV-2000,SN0003,reserved,aa,usb-1,SN{n:04},3,S1,bb,64,reserved,"
            "2024-05-01T10:00:00Z,,\n"
            "2024-05-01T10:00:09Z,\"QV,2000\",SN0004,\"failed: verify: \"\"word\"\" 3, 5\r\nagain\",aa,usb-1,"
            "SN{n:04},4,\"line \"\"A\"\"\",bb,64,failed,2024-05-01T10:00:00Z,2024-05-01T10:00:09Z,"
            "\"verify: \"\"word\"\" 3, 5\r\nagain\"\n"
            "2024-05-01T10:00:09Z,QV-2000,SN0005,failed,aa,usb-1,SN{n:04},5,S1,bb,64,released,"
            "2024-05-01T10:00:00Z,2024-05-01T10:00:09Z,\n"
            "2024-05-01T10:00:09Z,QV-2000,SN0006,failed: no board,aa,usb-1,SN{n:04},6,S1,bb,64,released,"
            "2024-05-01T10:00:00Z,2024-05-01T10:00:09Z,no board\n");
  EXPECT_EQ(ExportCsv({}), csv.substr(0, csv.find('\n') + 1));
}

TEST(LedgerReport, AuditTextKeepsEachFindingOnOneLine) {
  AuditReport report;
  report.duplicates.push_back({"SN0003", {Row(4, "verified"), Row(9, "reserved"), Row(11, "failed")}});
  LedgerRow open = Row(7, "reserved");
  open.station = "S\n2";
  report.unfinished.push_back(open);
  report.failures.push_back(Row(8, "failed", "verify:\r\nword 3"));
  AuditReport::Gap gap{"SN{n:04}", 12, 12, {Row(10, "failed"), Row(14, "released")}};
  report.gaps.push_back(gap);
  report.gaps.push_back({"SN{n:04}", 13, 13, {}});
  // Both ends belong to the gap: 54320 - 20 + 1 = 54301 numbers. With the two single-number gaps
  // above, that makes the 54303 set as gapNumbers.
  report.gaps.push_back({"SN{n:04}", 20, 54320, {}});
  report.duplicateCount = 1;
  report.unfinishedCount = 1;
  report.failureCount = 1;
  report.gapRanges = 3;
  report.gapNumbers = 54303;
  EXPECT_EQ(AuditText(report),
            "duplicate SN0003: rows 4, 9, 11\n"
            "unfinished SN0007: row 7, station S\\x0a2, path usb-1, since 2024-05-01T10:00:00Z\n"
            "failed SN0008: row 8: verify:\\x0d\\x0aword 3\n"
            "gap SN{n:04} 12: rows 10 (failed), 14 (released)\n"
            "gap SN{n:04} 13: no row\n"
            "gap SN{n:04} 20-54320: 54301 numbers\n"
            "total: duplicates 1, unfinished 1, failed 1, gaps 54303\n");
  // Lists cut short say how much they left out.
  report.failureCount = 250;
  // What is left out is the count minus the list: 250 - 1 = 249 failures and 103 - 3 = 100 gap
  // ranges. The total line goes on counting gap numbers, not ranges.
  report.gapRanges = 103;
  const std::string cut = AuditText(report);
  EXPECT_NE(cut.find("\nnot listed: duplicates 0, unfinished 0, failed 249, gap ranges 100\n"
                     "total: duplicates 1, unfinished 1, failed 250, gaps 54303\n"),
            std::string::npos)
      << cut;
}

TEST(LedgerReport, OnlyDuplicatesAndUnfinishedFailTheAudit) {
  // The lists stay empty throughout, so the verdict has to come from the counts.
  AuditReport clean;
  EXPECT_FALSE(AuditFails(clean));
  AuditReport failures = clean;
  failures.failureCount = 1;
  failures.gapRanges = failures.gapNumbers = 1;
  EXPECT_FALSE(AuditFails(failures));
  AuditReport duplicate = clean;
  duplicate.duplicateCount = 1;
  EXPECT_TRUE(AuditFails(duplicate));
  AuditReport unfinished = clean;
  unfinished.unfinishedCount = 1;
  EXPECT_TRUE(AuditFails(unfinished));
}

}  // namespace
