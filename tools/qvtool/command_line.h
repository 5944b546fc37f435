// The command line: global options (--device NAME, --json), the command's
// words and operands, and its options. Options may come anywhere after the
// program name; which ones a command takes is its row of the grammar.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CommandLine {
  bool json = false;
  bool hasDevice = false;
  std::string device;
  std::string command;             // "eeprom write", "list"
  std::vector<std::string> words;  // command words, then operands
  std::map<std::string, std::string> options;  // "--serial" -> value; a flag -> ""

  bool Has(const char *option) const { return options.count(option) != 0; }
  std::string Value(const char *option, const char *fallback = "") const {
    auto it = options.find(option);
    return it != options.end() ? it->second : fallback;
  }
};

enum class Parsed {
  Run,      // line holds the command to run
  Show,     // text is the help or the version, for standard output (status 0)
  Mistake,  // text is the one-line reason (line->json says how to tell it)
};

Parsed ParseCommandLine(int argc, const char *const *argv, CommandLine *line, std::string *text);

// A usage mistake of cl's command, as the parser words its own: the command,
// what is wrong, and where its help is.
std::string UsageMistake(const CommandLine &cl, const std::string &what);

// A number as the dialogs take it: hexadecimal, one leading "0x" allowed, at
// most eight significant digits. Anything else is refused (never read as 0).
bool ParseNumber(const std::string &text, uint32_t *value);
