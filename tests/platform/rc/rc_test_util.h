// Compiling scripts held in memory: a map from path to text stands in for
// the disk, so each case states every file it needs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "rc_compile.h"

using RcFiles = std::map<std::string, std::string>;

inline RcFileReader MemoryReader(const RcFiles &files) {
  return [&files](const std::string &path, std::string *content, std::string *why) {
    auto it = files.find(path);
    if (it == files.end()) {
      *why = "not found";
      return false;
    }
    *content = it->second;
    return true;
  };
}

// Compiles `script` as "t.rc" beside `others`.
inline RcCompileResult CompileText(const std::string &script, RcFiles others = {},
                                   const std::vector<std::string> &includeDirs = {}) {
  others["t.rc"] = script;
  return CompileRc("t.rc", includeDirs, MemoryReader(others));
}

// A DIALOGEX around `body`, after <windows.h>.
inline std::string InDialog(const std::string &body) {
  return "#include <windows.h>\n1 DIALOGEX 0, 0, 100, 100\nBEGIN\n" + body + "\nEND\n";
}
