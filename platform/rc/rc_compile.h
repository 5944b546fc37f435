// The resource compiler as a library: script → in-memory model. The first
// fault stops it; its message reads "file:line: message".
#pragma once

#include <string>
#include <vector>

#include "rc_model.h"
#include "rc_preprocessor.h"

struct RcCompileResult {
  bool ok = false;
  std::string error;  // when !ok
  RcScript script;    // when ok
};

// Compiles the script at `path`. Quoted includes and icon files are looked
// up beside the including file, beside the script, then in `includeDirs`.
RcCompileResult CompileRc(const std::string &path, const std::vector<std::string> &includeDirs,
                          const RcFileReader &reader = RcReadDiskFile);

// Checks that `data` is a plausible .ico file; "" when it is, else why not.
std::string CheckIcoFile(const std::string &data);
