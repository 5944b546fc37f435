// The resource compiler on arbitrary input, read from memory: the input is
// the script "fuzz.rc", then after a line "%%" the header it may include (as
// "resource.h" or "inc.h"), then after another "%%" line the icon file
// "icon.ico". Nothing else exists. A compile either fails with
// "file:line: message" or gives a script that the emitter writes out.
#include <stdint.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "rc_compile.h"
#include "rc_emit.h"

namespace {

const char kSeparator[] = "\n%%\n";

std::vector<std::string> Split(const std::string &text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() < 2) {
    const size_t at = text.find(kSeparator, start);
    if (at == std::string::npos) break;
    parts.push_back(text.substr(start, at - start));
    start = at + sizeof kSeparator - 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::vector<std::string> parts =
      Split(std::string(reinterpret_cast<const char *>(data), size));
  const RcFileReader reader = [&parts](const std::string &path, std::string *content,
                                       std::string *why) {
    size_t part = 3;
    if (path == "fuzz.rc") part = 0;
    if (path == "resource.h" || path == "inc.h") part = 1;
    if (path == "icon.ico") part = 2;
    if (part >= parts.size()) {
      *why = "no such file";
      return false;
    }
    *content = parts[part];
    return true;
  };
  if (parts.size() == 3) CheckIcoFile(parts[2]);

  const RcCompileResult r = CompileRc("fuzz.rc", {}, reader);
  if (!r.ok) {
    FUZZ_CHECK(!r.error.empty(), "a failed compile says why");
    const bool named = r.error.compare(0, 8, "fuzz.rc:") == 0 ||
                       r.error.compare(0, 11, "resource.h:") == 0 ||
                       r.error.compare(0, 6, "inc.h:") == 0;
    FUZZ_CHECK(named, "a fault names its file");
    return 0;
  }
  const std::string cpp = EmitRcCpp(r.script, "fuzz.rc", "qv_resources_fuzz");
  FUZZ_CHECK(cpp.find("qv_resources_fuzz") != std::string::npos, "the table is emitted");
  return 0;
}
