// One end-to-end case of qvBurn, read from a .case file: a few description
// lines, then sections each opened by a line "=== NAME":
//   world.toml  the simulated world (QV_SIM); relative paths from the case's
//               work folder, where the EEPROM file is eeprom.bin
//   eeprom.in   optional: the EEPROM file before the run, in image notation
//   script      the user's actions (QV_UI_SCRIPT)
//   transcript  standard output, exactly
//   eeprom      optional: the EEPROM file after the run, in image notation
//   trace       optional: lines that must appear in the trace in this order
//               (other lines may come between)
//   counts      optional: lines "N PREFIX": exactly N trace lines begin with
//               PREFIX (e.g. "64 sleep 2")
//
// Image notation, tokens separated by blanks, "#" to the end of a line:
//   3c        one byte, two hex digits
//   ff*30     one byte repeated, decimal count
//   u"text"   ASCII text as UTF-16LE
//   @106      the bytes so far must number exactly this (decimal): keeps a
//             hand-written image honest
//   <name>    the bytes of images/name.img beside the cases (the templates)
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CaseFile {
  std::string description;
  std::map<std::string, std::string> sections;

  bool Has(const std::string &name) const { return sections.count(name) != 0; }
};

// Splits a case file's text into its sections; false with a message in *error
// on a malformed file (a section twice, text before any section is fine).
bool ParseCaseFile(const std::string &text, CaseFile *out, std::string *error);

// Reads image notation, appending to out; <name> reads includeDir/name.img.
// False with a message naming the bad token.
bool ParseImageNotation(const std::string &text, const std::string &includeDir,
                        std::vector<uint8_t> *out, std::string *error);
