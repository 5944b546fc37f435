// qvtool's decoded image form: any text toml++ and the shape check take
// either fails with a line and a reason, or encodes to an image whose own
// decoded form reads back and encodes to the same 256 bytes.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "config_image.h"
#include "decoded_form.h"
#include "fuzz_check.h"
#include "toml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  TomlDoc doc;
  int line = 0;
  std::string error;
  if (!ParseToml(text, &doc, &line, &error)) {
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos, "a refused file says why, on one line");
    return 0;
  }
  ConfigImage first;
  memset(&first, 0, sizeof first);
  if (!EncodeImage(doc, &first, &line, &error)) {
    FUZZ_CHECK(!error.empty(), "a refused form says why");
    return 0;
  }
  TomlDoc again;
  FUZZ_CHECK(ParseToml(WriteToml(DecodeImage(first)), &again, &line, &error),
             "the decoded form of an image reads back");
  ConfigImage second;
  memset(&second, 0, sizeof second);
  FUZZ_CHECK(EncodeImage(again, &second, &line, &error), "the decoded form of an image encodes");
  FUZZ_CHECK(memcmp(&first, &second, sizeof first) == 0, "decode then encode gives the same bytes");
  return 0;
}
