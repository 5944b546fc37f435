// The C preprocessor subset resource scripts use: #include (quoted files
// from the including file's folder, the script's folder and the -I
// folders), object-like #define and #undef, #if/#ifdef/#ifndef/#elif/#else/
// #endif, #pragma once and code_page, #error. Function-like macros may be
// defined but not used.
//
// System headers (<windows.h>, <winres.h>, ... and "winres.h" when no such
// file is found) are never read: including one defines the built-in Win32
// names of rc_constants.h instead, IDC_STATIC only for winres.h and
// afxres.h, as with the real headers. RC_INVOKED is defined (1), as windres
// defines it.
#pragma once

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rc_lexer.h"

// Reads a whole file. False when it is missing or unreadable, with `why`.
using RcFileReader =
    std::function<bool(const std::string &path, std::string *content, std::string *why)>;

// The disk, refusing anything but regular files of at most 16 MiB.
bool RcReadDiskFile(const std::string &path, std::string *content, std::string *why);

struct RcPreprocessed {
  std::vector<RcToken> tokens;     // live tokens, macros expanded, no End token
  RcLocation end;                  // where the script ends, for end-of-file errors
  std::vector<std::string> files;  // every file read, the script first
  // Every object-like macro of the files read (never a system header's
  // built-in name) that is an integer when the compile ends, by name: the
  // program's control names for the script driver.
  std::vector<std::pair<std::string, int32_t>> integerNames;
  // Owns the file names the tokens' locations point to.
  std::vector<std::unique_ptr<std::string>> names;
};

// Throws RcError on the first fault.
RcPreprocessed PreprocessRc(const std::string &scriptPath,
                            const std::vector<std::string> &includeDirs,
                            const RcFileReader &reader);

// Folder part of a path ("" for a bare name) and a path joined to a folder.
std::string RcDirName(const std::string &path);
std::string RcJoinPath(const std::string &dir, const std::string &name);
