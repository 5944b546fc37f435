// The UI script parser on arbitrary text, line by line. A parsed text must
// survive the transcript's quoting: quoted back into a script line it parses
// to the same text.
#include <stdint.h>

#include <string>

#include "fuzz_check.h"
#include "headless/escape.h"
#include "headless/script_parser.h"

namespace {

void CheckLine(const std::string &line) {
  QvScriptCommand command;
  std::string why;
  if (!QvParseScriptLine(line, &command, &why)) {
    FUZZ_CHECK(!why.empty(), "a refused line says why");
    return;
  }
  const bool hasText = command.op == QvScriptOp::Type || command.op == QvScriptOp::Paste ||
                       command.op == QvScriptOp::Choose;
  const bool control = hasText || command.op == QvScriptOp::Click || command.op == QvScriptOp::Focus;
  if (control) FUZZ_CHECK(command.ids.size() == 1 && command.ids[0] >= 0, "one control id");
  if (command.op == QvScriptOp::Show) FUZZ_CHECK(!command.ids.empty(), "show names a control");
  if (!hasText) return;

  const std::string again = "paste " + std::to_string(command.ids[0]) + " " + QvQuote(command.text);
  QvScriptCommand back;
  FUZZ_CHECK(QvParseScriptLine(again, &back, &why), "a quoted text parses");
  FUZZ_CHECK(back.op == QvScriptOp::Paste && back.text == command.text, "quoting keeps the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    CheckLine(text.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
