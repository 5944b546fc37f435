// qvtool's command line: the input's lines are the arguments. Parsing never
// crashes or throws; a refused line says why on one line and points to a
// --help; a line taken names a command with its operands, and a number is
// taken only when it is one.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "fuzz_check.h"
#include "hex_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> args = {"qvtool"};
  std::string arg;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  args.push_back(arg);
  std::vector<const char *> argv;
  for (const std::string &a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  CommandLine line;
  std::string text;
  switch (ParseCommandLine(static_cast<int>(args.size()), argv.data(), &line, &text)) {
    case Parsed::Mistake:
      FUZZ_CHECK(!text.empty() && text.find('\n') == std::string::npos, "a refusal is one line");
      FUZZ_CHECK(text.find(" --help'") != std::string::npos, "a refusal points to a --help");
      return 0;
    case Parsed::Show:
      FUZZ_CHECK(!text.empty() && text.back() == '\n', "help and version are whole lines");
      return 0;
    case Parsed::Run:
      break;
  }
  FUZZ_CHECK(!line.command.empty() && line.words.size() >= 1, "a line taken names its command");
  FUZZ_CHECK(!(line.Has("--all") && line.hasDevice), "--all never comes with --device");
  for (const auto &option : line.options) {
    FUZZ_CHECK(option.first.size() > 1 && option.first[0] == '-', "options are named as typed");
  }
  for (const std::string &word : line.words) {
    uint32_t value = 0;
    if (ParseNumber(word, &value)) {
      FUZZ_CHECK(IsHexNumber(word.c_str()), "a number taken is a hexadecimal number");
    }
  }
  return 0;
}
