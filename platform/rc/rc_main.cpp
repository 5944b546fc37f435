// qv_rc: compiles a resource script into C++ tables.
//
//   qv_rc input.rc output.cpp [-I dir]... [--depfile file] [--symbol name]
//
// Exit status 0 on success; 1 when the script has a fault (reported as
// "file:line: message" on stderr, and no output file is left behind, not
// even an older one); 2 for a bad command line.
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "rc_compile.h"
#include "rc_emit.h"

namespace {

const char kUsage[] =
    "usage: qv_rc input.rc output.cpp [-I dir]... [--depfile file] [--symbol name]\n";

// Writes through a temporary file and a rename, so that a reader (or a
// build interrupted half-way) never sees a partial file.
bool WriteAtomically(const std::string &path, const std::string &text) {
  const std::string tmp = path + ".tmp" + std::to_string(getpid());
  FILE *f = fopen(tmp.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = fwrite(text.data(), 1, text.size(), f) == text.size();
  const bool closed = fclose(f) == 0;
  if (!written || !closed || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

// Make's escaping, which Ninja reads too.
std::string DepfileEscape(const std::string &path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> positional, includeDirs;
  std::string depfile, symbol;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "-I" && hasValue) {
      includeDirs.push_back(argv[++i]);
    } else if (a.size() > 2 && a.compare(0, 2, "-I") == 0) {
      includeDirs.push_back(a.substr(2));
    } else if (a == "--depfile" && hasValue) {
      depfile = argv[++i];
    } else if (a == "--symbol" && hasValue) {
      symbol = argv[++i];
    } else if (!a.empty() && a[0] != '-') {
      positional.push_back(a);
    } else {
      fputs(kUsage, stderr);
      return 2;
    }
  }
  if (positional.size() != 2) {
    fputs(kUsage, stderr);
    return 2;
  }
  const std::string &input = positional[0], &output = positional[1];
  if (symbol.empty()) symbol = RcDefaultSymbol(input);

  const RcCompileResult r = CompileRc(input, includeDirs);
  for (const std::string &note : r.script.notes) fprintf(stderr, "%s\n", note.c_str());
  if (!r.ok) {
    fprintf(stderr, "%s\n", r.error.c_str());
    unlink(output.c_str());  // a stale table must not be linked
    if (!depfile.empty()) unlink(depfile.c_str());
    return 1;
  }
  const size_t slash = input.find_last_of('/');
  const std::string sourceName = slash == std::string::npos ? input : input.substr(slash + 1);
  if (!WriteAtomically(output, EmitRcCpp(r.script, sourceName, symbol))) {
    fprintf(stderr, "%s: cannot write the output file\n", output.c_str());
    return 1;
  }
  if (!depfile.empty()) {
    std::string deps = DepfileEscape(output) + ":";
    for (const std::string &f : r.script.files) deps += " \\\n  " + DepfileEscape(f);
    if (!WriteAtomically(depfile, deps + "\n")) {
      fprintf(stderr, "%s: cannot write the dependency file\n", depfile.c_str());
      unlink(output.c_str());
      return 1;
    }
  }
  return 0;
}
