/*
 * Turns a case's sections into checked expectations, compares one run with them and derives the
 * runner's verdict. ReadExpectations comes first and rejects malformed images and counts, so that
 * CompareRun can work on parsed values. CompareRun gathers differences as text instead of stopping
 * at the first, and Judge turns that list into an exit status and a message. The functions share
 * no state; everything passes through CaseExpectations, RunOutcome and the list of differences.
 */
#include "case_checks.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "line_diff.h"

namespace {

std::vector<std::string> NonEmptyLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool ReadCounts(const std::string &text, std::vector<TraceCount> *out, std::string *error) {
  for (const std::string &line : NonEmptyLines(text)) {
    const size_t blank = line.find(' ');
    const std::string number = line.substr(0, blank);
    // At most six digits, so the std::stol below can neither throw nor overflow.
    const bool digits = !number.empty() && number.size() <= 6 &&
                        number.find_first_not_of("0123456789") == std::string::npos;
    // "64 sleep 2" is read as 64 and "sleep 2". A line without a blank is refused, and so is "64 "
    // with nothing after the blank, since an empty prefix would match every trace line.
    if (blank == std::string::npos || blank + 1 == line.size() || !digits) {
      *error = "trace-counts: \"" + line + "\" is not \"N PREFIX\"";
      return false;
    }
    out->push_back({std::stol(number), line.substr(blank + 1)});
  }
  return true;
}

// "3c", or "none" past the end of the file.
std::string HexByte(int b) {
  if (b < 0) return "none";
  char text[4];
  snprintf(text, sizeof text, "%02x", b);
  return text;
}

std::string DescribeByteDifferences(const std::vector<uint8_t> &expected,
                                    const std::vector<uint8_t> &actual) {
  std::ostringstream text;
  text << "EEPROM file differs: expected " << expected.size() << " bytes, got " << actual.size()
       << "\n";
  int shown = 0;
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    // -1 marks a position past the end. It differs from every byte value, and HexByte prints it as
    // "none".
    const int e = i < expected.size() ? expected[i] : -1;
    const int a = i < actual.size() ? actual[i] : -1;
    if (e == a) continue;
    // Counts before printing, so 16 differences are listed in full and the "..." appears only if
    // there is a 17th.
    if (++shown > 16) {
      text << "  ...\n";
      break;
    }
    text << "  byte " << i << ": expected " << HexByte(e) << ", got " << HexByte(a) << "\n";
  }
  return text.str();
}

}  // namespace

bool ReadExpectations(const CaseFile &c, const std::string &imagesDir, CaseExpectations *out,
                      std::string *error) {
  out->world = c.Section("world.toml");
  out->script = c.Section("script");
  out->transcript = c.Section("transcript");
  struct Image {
    const char *section;
    bool *has;
    std::vector<uint8_t> *bytes;
  };
  // The entries point into *out, so the loop below fills both images by the same steps and stores
  // the results directly.
  const Image images[] = {{"eeprom-before", &out->hasEepromBefore, &out->eepromBefore},
                          {"eeprom-after", &out->hasEepromAfter, &out->eepromAfter}};
  for (const Image &image : images) {
    *image.has = c.Has(image.section);
    // An absent section is not parsed: its flag becomes false and its bytes stay as they were.
    if (*image.has &&
        !ParseImageNotation(c.Section(image.section), imagesDir, image.bytes, error)) {
      *error = std::string(image.section) + ": " + *error;
      return false;
    }
  }
  out->hasTrace = c.Has("trace");
  out->trace = c.Section("trace");
  out->traceInOrder = NonEmptyLines(c.Section("trace-in-order"));
  if (!ReadCounts(c.Section("trace-counts"), &out->traceCounts, error)) return false;
  const std::string &reason = c.Section("wine-differs");
  // Cuts the last character, the line end of the section's text. The test for empty keeps size() -
  // 1 from wrapping round.
  out->wineDiffers = reason.empty() ? "" : reason.substr(0, reason.size() - 1);
  return true;
}

// Each check adds to the list by itself, so one run can report a bad exit, a transcript diff and a
// wrong EEPROM together. Only a missing trace ends the comparison early.
std::vector<std::string> CompareRun(const CaseExpectations &expected, const RunOutcome &run) {
  std::vector<std::string> differences;
  if (run.status != 0) {
    // A negative status stands for a run that was stopped for time; any other nonzero status is
    // reported by its number.
    differences.push_back((run.status < 0
                               ? std::string("the program ran out of time")
                               : "the program exited with status " + std::to_string(run.status)) +
                          "; standard error:\n" + run.stderrText);
  }
  const std::string transcript = UnifiedDiff(expected.transcript, run.stdoutText, "transcript");
  if (!transcript.empty()) differences.push_back(transcript);

  if (expected.hasEepromAfter) {
    const std::vector<uint8_t> actual(run.eeprom.begin(), run.eeprom.end());
    // Tested before the contents, so a missing file is named as such and not shown as a list of
    // missing bytes.
    if (!run.hasEeprom) {
      differences.push_back("the program left no eeprom.bin");
    } else if (actual != expected.eepromAfter) {
      differences.push_back(DescribeByteDifferences(expected.eepromAfter, actual));
    }
  }

  const bool checksTrace =
      expected.hasTrace || !expected.traceInOrder.empty() || !expected.traceCounts.empty();
  // Has to stop here: with an empty trace, an expected count of 0 would seem to be met, and the
  // order and diff checks would only repeat that the file is missing.
  if (checksTrace && !run.hasTrace) {
    differences.push_back(
        "the program left no trace.log (does the world say trace = \"trace.log\"?)");
    return differences;
  }
  if (expected.hasTrace) {
    const std::string trace = UnifiedDiff(expected.trace, run.trace, "trace");
    if (!trace.empty()) differences.push_back(trace);
  }
  const std::vector<std::string> trace = NonEmptyLines(run.trace);
  // Moves forward only, past each match, so a line wanted twice must be in the trace twice.
  auto at = trace.begin();
  for (size_t i = 0; i < expected.traceInOrder.size(); ++i) {
    at = std::find(at, trace.end(), expected.traceInOrder[i]);
    if (at == trace.end()) {
      // The number counts from 1 over the non-empty lines of the section, because blank ones were
      // dropped when it was read.
      differences.push_back("trace-in-order: line " + std::to_string(i + 1) + " \"" +
                            expected.traceInOrder[i] +
                            "\" is not in the trace after the lines before it");
      break;
    }
    ++at;
  }
  for (const TraceCount &count : expected.traceCounts) {
    const long actual = std::count_if(trace.begin(), trace.end(), [&](const std::string &t) {
      // Compares at position 0 only, so the prefix found further along a line does not count.
      return t.rfind(count.prefix, 0) == 0;
    });
    if (actual != count.count) {
      differences.push_back("trace-counts: " + std::to_string(count.count) +
                            " lines begin with \"" + count.prefix + "\" expected, " +
                            std::to_string(actual) + " found");
    }
  }
  return differences;
}

CaseVerdict Judge(const CaseExpectations &expected, const std::vector<std::string> &differences,
                  bool launcher) {
  std::string shown;
  // Ends every difference with a line break, adding one where it is lacking, so that the next
  // starts on a line of its own.
  for (const std::string &d : differences) shown += d + (d.back() == '\n' ? "" : "\n");
  if (launcher && !expected.wineDiffers.empty()) {
    // A marked case that matches under the launcher fails, so that a mark no longer needed gets
    // noticed and removed.
    if (differences.empty()) {
      return {1, "matches now: remove the wine-differs mark (\"" + expected.wineDiffers + "\")\n"};
    }
    // Passes, but still shows the differences, so the reader can check that they fit the stated
    // reason.
    return {0, "differs as expected under the launcher: " + expected.wineDiffers + "\n" + shown};
  }
  return {differences.empty() ? 0 : 1, shown};
}
