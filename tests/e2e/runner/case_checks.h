// What a case expects, read and checked before the program runs, and the
// comparison of one run against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "case_file.h"

struct TraceCount {
  long count;
  std::string prefix;
};

struct CaseExpectations {
  std::string world, script, transcript;
  bool hasEepromBefore = false, hasEepromAfter = false, hasTrace = false;
  std::vector<uint8_t> eepromBefore, eepromAfter;
  std::string trace;                      // the whole trace, when hasTrace
  std::vector<std::string> traceInOrder;  // non-empty lines
  std::vector<TraceCount> traceCounts;
  std::string wineDiffers;  // the reason, "" when not marked
};

// False with a message when a section's content is malformed (bad image
// notation, a trace-counts line that is not "N PREFIX").
bool ReadExpectations(const CaseFile &c, const std::string &imagesDir, CaseExpectations *out,
                      std::string *error);

// What the program left behind.
struct RunOutcome {
  int status = 0;  // as RunProgram gives it
  std::string stdoutText, stderrText;
  bool hasTrace = false, hasEeprom = false;
  std::string trace, eeprom;
};

// Every way the run differs from the case, each a readable paragraph (a
// diff where one helps); empty when it matches.
std::vector<std::string> CompareRun(const CaseExpectations &expected, const RunOutcome &run);

// The runner's exit status and what it says, from the differences found:
// without a launcher a case passes when nothing differs; with one, a case
// marked wine-differs passes only when something does.
struct CaseVerdict {
  int exitStatus;  // 0 pass, 1 fail
  std::string message;
};
CaseVerdict Judge(const CaseExpectations &expected, const std::vector<std::string> &differences,
                  bool launcher);
