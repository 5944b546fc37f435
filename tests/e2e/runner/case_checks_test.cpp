// Comparing a run with its case: one mistake at a time on a run that
// matches, each of which must be reported; and the verdict with and
// without a launcher.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "case_checks.h"

namespace {

// Has to agree with Matching() in everything CompareRun looks at. The row "nothing" checks this,
// and the other rows rely on it to make their change the sole cause of a report.
CaseExpectations Expected() {
  CaseExpectations e;
  e.transcript = "box \"T\" \"done\"\nend 129 1127\n";
  e.hasEepromAfter = true;
  e.eepromAfter = {0x3c, 0x7a, 0x67, 0x95};
  e.hasTrace = true;
  e.trace = "set 0x1007 0480a001 -> 0x00000000\nsleep 2\nget 0x1008 -> 0x00000000 3c7a6795\n";
  e.traceInOrder = {"set 0x1007 0480a001 -> 0x00000000", "get 0x1008 -> 0x00000000 3c7a6795"};
  // The second entry covers a count of zero: the trace has a "get 0x1008" line but none beginning
  // with "set 0x1008".
  e.traceCounts = {{1, "sleep 2"}, {0, "set 0x1008"}};
  return e;
}

RunOutcome Matching() {
  RunOutcome r;
  r.stdoutText = "box \"T\" \"done\"\nend 129 1127\n";
  r.hasEeprom = r.hasTrace = true;
  // The length is given so that the string holds exactly these four bytes, the same as eepromAfter
  // above.
  r.eeprom = std::string("\x3c\x7a\x67\x95", 4);
  r.trace = "set 0x1007 0480a001 -> 0x00000000\nsleep 2\nget 0x1008 -> 0x00000000 3c7a6795\n";
  return r;
}

// make receives both sides because some rows alter the expectation and others the run. reported is
// a part of the text that must appear, so a row does not claim that nothing else was reported.
struct Mistake {
  const char *what;
  std::function<void(CaseExpectations *, RunOutcome *)> make;
  const char *reported;  // nullptr: still matches
};

const Mistake kMistakes[] = {
    {"nothing", [](CaseExpectations *, RunOutcome *) {}, nullptr},
    {"exit status",
     [](CaseExpectations *, RunOutcome *r) {
       r->status = 3;
       r->stderrText = "boom\n";
     },
     "exited with status 3; standard error:\nboom"},
    {"timeout", [](CaseExpectations *, RunOutcome *r) { r->status = -1; }, "ran out of time"},
    {"transcript line", [](CaseExpectations *, RunOutcome *r) { r->stdoutText[5] = 'X'; },
     "-box \"T\" \"done\"\n+box \"X\" \"done\"\n end 129 1127\n"},
    {"transcript newline", [](CaseExpectations *, RunOutcome *r) { r->stdoutText.pop_back(); },
     "\\ No newline at end of file"},
    {"eeprom byte", [](CaseExpectations *, RunOutcome *r) { r->eeprom[2] = 0x00; },
     "byte 2: expected 67, got 00"},
    {"eeprom longer", [](CaseExpectations *, RunOutcome *r) { r->eeprom += '\xff'; },
     "expected 4 bytes, got 5\n  byte 4: expected none, got ff"},
    {"no eeprom",
     [](CaseExpectations *, RunOutcome *r) {
       r->hasEeprom = false;
       r->eeprom.clear();
     },
     "left no eeprom.bin"},
    {"eeprom unchecked",
     [](CaseExpectations *e, RunOutcome *r) {
       // With the check switched off, even a file of quite different content must raise no
       // difference.
       e->hasEepromAfter = false;
       r->eeprom = "x";
     },
     nullptr},
    {"trace extra line", [](CaseExpectations *, RunOutcome *r) { r->trace += "sleep 2\n"; },
     "+sleep 2"},
    {"extra line, order only",
     [](CaseExpectations *e, RunOutcome *r) {
       // Leaves only the order check active. The whole trace would differ, and the added "sleep 2"
       // would make two where the count expects one; the order check must accept the extra lines
       // before and after.
       e->hasTrace = false;
       e->traceCounts.clear();
       r->trace = "get 0x1006\n" + r->trace + "sleep 2\n";
     },
     nullptr},
    {"order swapped",
     [](CaseExpectations *e, RunOutcome *) {
       e->hasTrace = false;
       std::swap(e->traceInOrder[0], e->traceInOrder[1]);
     },
     "trace-in-order: line 2 \"set 0x1007 0480a001 -> 0x00000000\" is not in the trace after"},
    {"order line used twice",
     [](CaseExpectations *e, RunOutcome *) {
       // The trace holds "sleep 2" once. The first entry uses it up, and the second must not match
       // the same line again.
       e->hasTrace = false;
       e->traceInOrder = {"sleep 2", "sleep 2"};
     },
     "trace-in-order: line 2 \"sleep 2\""},
    {"order line missing",
     [](CaseExpectations *e, RunOutcome *r) {
       // The run loses its "set" line, so the very first wanted line is missing. The counts still
       // hold, and with hasTrace off no diff is made.
       e->hasTrace = false;
       r->trace = "sleep 2\nget 0x1008 -> 0x00000000 3c7a6795\n";
     },
     "trace-in-order: line 1"},
    {"count", [](CaseExpectations *e, RunOutcome *) { e->traceCounts[0].count = 2; },
     "trace-counts: 2 lines begin with \"sleep 2\" expected, 1 found"},
    {"count too high", [](CaseExpectations *e, RunOutcome *) { e->traceCounts[0].count = 0; },
     "trace-counts: 0 lines begin with \"sleep 2\" expected, 1 found"},
    {"no trace file",
     [](CaseExpectations *, RunOutcome *r) {
       r->hasTrace = false;
       r->trace.clear();
     },
     "left no trace.log"},
    {"empty trace expected",
     [](CaseExpectations *e, RunOutcome *) {
       // hasTrace stays true, so an empty trace is a real expectation and all three lines of the
       // run show up as added. The order and count lists are cleared to leave the diff as the only
       // report.
       e->trace.clear();
       e->traceInOrder.clear();
       e->traceCounts.clear();
     },
     "@@ -0,0 +1,3 @@\n+set 0x1007 0480a001"},
};

TEST(CompareRun, ReportsEveryKindOfMistake) {
  for (const Mistake &m : kMistakes) {
    // Built anew for each row, so that one row's changes cannot leak into the next.
    CaseExpectations e = Expected();
    RunOutcome r = Matching();
    m.make(&e, &r);
    const std::vector<std::string> differences = CompareRun(e, r);
    std::string all;
    // Joined into one text, so the wanted part is found whichever difference carries it.
    for (const std::string &d : differences) all += d;
    if (m.reported == nullptr) {
      EXPECT_TRUE(differences.empty()) << m.what << ":\n" << all;
    } else {
      EXPECT_NE(all.find(m.reported), std::string::npos) << m.what << ":\n" << all;
    }
  }
}

// One row of Judge's truth table: three inputs, then the exit status and a part of the message,
// where "" asks for an empty message.
struct VerdictCase {
  bool marked, launcher, differs;
  int status;
  const char *message;
};

// All eight combinations of the three flags. The mark changes the result in the last two rows
// only, where the launcher is on as well.
const VerdictCase kVerdicts[] = {
    {false, false, false, 0, ""},
    {false, false, true, 1, "the difference"},
    {true, false, false, 0, ""},  // the mark means nothing without a launcher
    {true, false, true, 1, "the difference"},
    {false, true, false, 0, ""},
    {false, true, true, 1, "the difference"},
    {true, true, true, 0, "differs as expected under the launcher: Wine says so\nthe difference"},
    {true, true, false, 1, "matches now: remove the wine-differs mark (\"Wine says so\")"},
};

TEST(Judge, WineDiffersOnlyCountsUnderALauncher) {
  for (const VerdictCase &v : kVerdicts) {
    // Other fields keep their defaults, since Judge reads nothing but wineDiffers from the
    // expectations.
    CaseExpectations e;
    if (v.marked) e.wineDiffers = "Wine says so";
    std::vector<std::string> differences;
    if (v.differs) differences.push_back("the difference");
    const CaseVerdict verdict = Judge(e, differences, v.launcher);
    // Spells out the flags, because a failure inside the loop would not otherwise tell which row
    // it came from.
    const std::string row = std::string("marked=") + (v.marked ? "1" : "0") +
                            " launcher=" + (v.launcher ? "1" : "0") +
                            " differs=" + (v.differs ? "1" : "0");
    EXPECT_EQ(verdict.exitStatus, v.status) << row;
    EXPECT_NE(verdict.message.find(v.message), std::string::npos) << row << ": " << verdict.message;
    // Searching for "" succeeds in every string, so the check above proves nothing for these rows;
    // they need an exact comparison.
    if (*v.message == '\0') {
      EXPECT_EQ(verdict.message, "") << row;
    }
  }
}

}  // namespace
