#include "command_line.h"

#include <cstring>

#include "hex_text.h"

namespace {

struct OptionSpec {
  const char *name;
  bool takesValue;
};

static const OptionSpec kOptions[] = {
    {"--device", true},  {"--json", false},     {"-o", true},          {"--all", false},
    {"--serial", true},  {"--counter", true},   {"--log", true},       {"--full", false},
    {"--no-verify", false}, {"--no-backup", false}, {"--backup-dir", true}, {"--chip", true},
    {"--config", true},  {"--reg", true},       {"--mask", true},      {"--help", false},
};

const OptionSpec *FindOption(const char *arg) {
  for (const OptionSpec &o : kOptions) {
    if (std::strcmp(o.name, arg) == 0) return &o;
  }
  return nullptr;
}

}  // namespace

const char kUsage[] =
    "usage: qvtool [--device NAME] [--json] COMMAND ...\n"
    "  list\n"
    "  eeprom read [-o FILE]\n"
    "  eeprom write FILE [--all] [--serial PATTERN] [--counter FILE] [--log FILE]\n"
    "                    [--full] [--no-verify] [--no-backup] [--backup-dir DIR]\n"
    "  eeprom verify FILE\n"
    "  eeprom template --chip N [--config W] [-o FILE]\n"
    "  image decode FILE [-o FILE]\n"
    "  image encode FILE [-o FILE]\n"
    "  image diff A B\n"
    "  image check FILE\n"
    "  prop get ID | prop set ID VALUE\n"
    "  i2c scan | i2c read DEV [--reg INDEX] | i2c write DEV VALUE [--reg INDEX]\n"
    "  gpio read | gpio write VALUE [--mask MASK]\n"
    "Numbers are hexadecimal (one leading 0x allowed). FILE.bin is a raw image,\n"
    "FILE.toml the decoded form; -o - writes to standard output.\n";

bool ParseCommandLine(int argc, char **argv, CommandLine *line, std::string *error) {
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    if (arg[0] != '-' || std::strcmp(arg, "-") == 0) {
      line->words.push_back(arg);
      continue;
    }
    const OptionSpec *found = FindOption(arg);
    if (found == nullptr) {
      *error = std::string("unknown option ") + arg;
      return false;
    }
    std::string value;
    if (found->takesValue) {
      if (i + 1 >= argc) {
        *error = std::string(arg) + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    if (line->options.count(found->name) != 0) {
      *error = std::string(arg) + " is given twice";
      return false;
    }
    if (std::strcmp(found->name, "--device") == 0) {
      line->hasDevice = true;
      line->device = value;
    } else if (std::strcmp(found->name, "--json") == 0) {
      line->json = true;
    }
    line->options[found->name] = value;
  }
  return true;
}

bool ParseNumber(const std::string &text, uint32_t *value) {
  if (!IsHexNumber(text.c_str())) return false;
  size_t digits = 0;
  bool leading = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == 'x' || c == 'X') && i > 0 && text[i - 1] == '0' && digits == 0) continue;
    if (HexDigitValue(c) < 0) continue;
    if (leading && c == '0') {
      ++digits;  // a digit all the same: "0" alone is a number
      continue;
    }
    if (leading) digits = 0;
    leading = false;
    ++digits;
  }
  if (digits == 0 || (!leading && digits > 8)) return false;
  *value = ParseHexText(text.c_str());
  return true;
}
