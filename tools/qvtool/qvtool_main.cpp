// qvtool: the command-line programmer. Finds the command's row, checks its
// operands and options, and runs it; the exit status tells the outcome.
#include <cstdio>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "command_line.h"
#include "commands.h"
#include "tool_output.h"

namespace {

struct CommandRow {
  const char *group;
  const char *name;  // nullptr: the group is the whole command (list)
  size_t operands;
  const char *options;  // those it takes besides --device and --json, blank-separated
  int (*run)(const CommandLine &, ToolOutput &);
};

static const CommandRow kCommands[] = {
    {"list", nullptr, 0, "", RunList},
    {"eeprom", "read", 0, "-o", RunEepromRead},
    {"eeprom", "write", 1,
     "--all --serial --counter --log --full --no-verify --no-backup --backup-dir", RunEepromWrite},
    {"eeprom", "verify", 1, "", RunEepromVerify},
    {"eeprom", "template", 0, "--chip --config -o", RunEepromTemplate},
    {"image", "decode", 1, "-o", RunImageDecode},
    {"image", "encode", 1, "-o", RunImageEncode},
    {"image", "diff", 2, "", RunImageDiff},
    {"image", "check", 1, "", RunImageCheck},
    {"prop", "get", 1, "", RunPropGet},
    {"prop", "set", 2, "", RunPropSet},
    {"i2c", "scan", 0, "", RunI2cScan},
    {"i2c", "read", 1, "--reg", RunI2cRead},
    {"i2c", "write", 2, "--reg", RunI2cWrite},
    {"gpio", "read", 0, "", RunGpioRead},
    {"gpio", "write", 1, "--mask", RunGpioWrite},
};

bool Takes(const CommandRow &row, const std::string &option) {
  if (option == "--device" || option == "--json") return true;
  const std::string list = std::string(" ") + row.options + " ";
  return list.find(" " + option + " ") != std::string::npos;
}

int Usage(ToolOutput &out, const std::string &why) {
  out.Error(why);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

}  // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
  // Raw images go to standard output byte for byte.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  CommandLine cl;
  std::string error;
  const bool parsed = ParseCommandLine(argc, argv, &cl, &error);
  ToolOutput out(cl.json);
  if (!parsed) return Usage(out, error);
  if (cl.Has("--help")) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (cl.words.empty()) return Usage(out, "no command");
  for (const CommandRow &row : kCommands) {
    if (cl.words[0] != row.group) continue;
    const size_t head = row.name ? 2 : 1;
    if (row.name && (cl.words.size() < 2 || cl.words[1] != row.name)) continue;
    const std::string command = row.name ? std::string(row.group) + " " + row.name : row.group;
    if (cl.words.size() != head + row.operands) {
      return Usage(out, command + " takes " + std::to_string(row.operands) + " operand(s)");
    }
    for (const auto &option : cl.options) {
      if (!Takes(row, option.first)) return Usage(out, command + " does not take " + option.first);
    }
    return row.run(cl, out);
  }
  return Usage(out, "unknown command: " + cl.words[0] + (cl.words.size() > 1 ? " " + cl.words[1] : ""));
}
