// Running one of the programs headless on a folder that holds its world
// (world.toml) and its script (script): standard output goes to transcript
// and standard error to stderr in the same folder.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  bool ended = false;  // false: killed after the timeout
  int status = 0;      // as waitpid gives it
  std::string transcript;
  std::string err;
};

ProgramRun RunProgram(const std::string &program, const std::string &dir, int timeoutSeconds);

// What is wrong with how the run ended (a hang, a signal, a sanitizer
// report, a non-zero status), or "".
std::string EndFault(const ProgramRun &run);

std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &text);
std::vector<std::string> Lines(const std::string &text);
