// One end-to-end case, read from a .case file: a few description lines, then
// sections each opened by a line "=== NAME". A section means the same for
// every program; WORK is the case's work folder, where the program runs:
//   world.toml      the simulated world (QV_SIM), written to WORK/world.toml,
//                   so its relative paths start in WORK. Required.
//   eeprom-before   WORK/eeprom.bin before the run, in image notation
//   script          the user's actions (QV_UI_SCRIPT). Required.
//   transcript      standard output, exactly. Required.
//   eeprom-after    WORK/eeprom.bin after the run, exactly, in image notation
//   trace           WORK/trace.log, exactly: the whole trace, every line
//   trace-in-order  lines that appear in WORK/trace.log in this order, other
//                   lines allowed between them
//   trace-counts    lines "N PREFIX": exactly N lines of WORK/trace.log
//                   begin with PREFIX (e.g. "64 sleep 2")
//   wine-differs    one line: why the case is known to come out differently
//                   when run through a launcher (Wine); without a launcher
//                   the section is ignored
//
// Image notation, tokens separated by blanks, "#" to the end of a line:
//   3c        one byte, two hex digits
//   ff*30     one byte repeated, decimal count
//   u"text"   ASCII text as UTF-16LE
//   @106      the bytes so far must number exactly this (decimal): keeps a
//             hand-written image honest
//   <name>    the bytes of images/name.img beside the case file
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CaseFile {
  std::string description;
  std::map<std::string, std::string> sections;  // name -> text, each line ending in '\n'

  bool Has(const std::string &name) const { return sections.count(name) != 0; }
  const std::string &Section(const std::string &name) const;  // "" when absent
};

// Splits a case file's text into its sections; false with a message in *error
// when a section is unknown, appears twice, or a required one is missing, or
// wine-differs is not one line.
bool ParseCaseFile(const std::string &text, CaseFile *out, std::string *error);

// Reads image notation, appending to out; <name> reads includeDir/name.img.
// False with a message naming the bad token.
bool ParseImageNotation(const std::string &text, const std::string &includeDir,
                        std::vector<uint8_t> *out, std::string *error);
