// The command line: global options (--device NAME, --json), the command's
// words and operands, and its options. Options may come anywhere after the
// program name; which ones a command accepts is checked by its table row.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CommandLine {
  bool json = false;
  bool hasDevice = false;
  std::string device;
  std::vector<std::string> words;  // command words, then operands
  std::map<std::string, std::string> options;  // "--serial" -> value; a flag -> ""

  bool Has(const char *option) const { return options.count(option) != 0; }
  std::string Value(const char *option, const char *fallback = "") const {
    auto it = options.find(option);
    return it != options.end() ? it->second : fallback;
  }
};

// False with the reason for an unknown option or a missing value.
bool ParseCommandLine(int argc, char **argv, CommandLine *line, std::string *error);

// A number as the dialogs take it: hexadecimal, one leading "0x" allowed, at
// most eight significant digits. Anything else is refused (never read as 0).
bool ParseNumber(const std::string &text, uint32_t *value);

extern const char kUsage[];
