// qvtool's command line: the input's lines are the arguments. Parsing never
// crashes; a refused line says why, and a number is taken only when it is one.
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
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  CommandLine line;
  std::string error;
  if (!ParseCommandLine(static_cast<int>(args.size()), argv.data(), &line, &error)) {
    FUZZ_CHECK(!error.empty(), "a refused command line says why");
  }
  for (const std::string &word : line.words) {
    uint32_t value = 0;
    if (ParseNumber(word, &value)) {
      FUZZ_CHECK(IsHexNumber(word.c_str()), "a number taken is a hexadecimal number");
    }
  }
  return 0;
}
