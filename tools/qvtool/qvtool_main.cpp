// qvtool: the command-line programmer. Parses the line against the grammar
// and runs the command chosen; the exit status tells the outcome.
#include <cstdio>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <csignal>
#endif

#include "argument_check.h"
#include "command_line.h"
#include "commands.h"
#include "tool_output.h"

namespace {

struct Runner {
  const char *command;
  int (*run)(const CommandLine &, ToolOutput &);
};

// Each command of the grammar (command_grammar.cpp) and what runs it.
static const Runner kRunners[] = {
    {"list", RunList},
    {"eeprom read", RunEepromRead},
    {"eeprom write", RunEepromWrite},
    {"station", RunStation},
    {"eeprom verify", RunEepromVerify},
    {"eeprom template", RunEepromTemplate},
    {"image decode", RunImageDecode},
    {"image encode", RunImageEncode},
    {"image diff", RunImageDiff},
    {"image check", RunImageCheck},
    {"ledger init", RunLedgerInit},
    {"ledger audit", RunLedgerAudit},
    {"ledger series", RunLedgerSeries},
    {"ledger close", RunLedgerClose},
    {"ledger export", RunLedgerExport},
    {"ledger serve", RunLedgerServe},
    {"prop get", RunPropGet},
    {"prop set", RunPropSet},
    {"i2c scan", RunI2cScan},
    {"i2c read", RunI2cRead},
    {"i2c write", RunI2cWrite},
    {"gpio read", RunGpioRead},
    {"gpio write", RunGpioWrite},
};

}  // namespace

int main(int argc, char **argv) {
#ifdef _WIN32
  // Raw images go to standard output byte for byte.
  _setmode(_fileno(stdout), _O_BINARY);
#else
  // A file size limit fails the write (EFBIG), as a full disk does, instead
  // of ending the station between a board's writes.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  CommandLine cl;
  std::string text;
  const Parsed parsed = ParseCommandLine(argc, argv, &cl, &text);
  if (parsed == Parsed::Show) {
    std::fputs(text.c_str(), stdout);
    return kExitOk;
  }
  ToolOutput out(cl.json);
  if (parsed == Parsed::Mistake) {
    out.Error(text);
    return kExitUsage;
  }
  const std::string lost = LostInArguments(argc, argv);
  if (!lost.empty()) {
    out.Error(lost);
    return kExitUsage;
  }
  for (const Runner &r : kRunners) {
    if (cl.command == r.command) return r.run(cl, out);
  }
  out.Error("no code for command \"" + cl.command + "\"");
  return kExitFailed;
}
