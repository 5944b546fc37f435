// Runs a program under test as the cases and the tour need it: in a work
// folder, with its environment set, its output in files, and a time limit.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
  std::vector<std::string> argv;  // argv[0] is looked up on PATH when it has no '/'
  std::string workDir;            // the working folder
  std::vector<std::pair<std::string, std::string>> setEnv;  // added or replaced
  std::vector<std::string> unsetEnv;
  std::string stdoutPath, stderrPath;  // created or truncated; relative to workDir
  std::chrono::seconds timeout{60};
};

// The exit status; 128 + N when killed by signal N; -1 when it ran out of
// time (and was killed with its process group); 127 when it could not start.
int RunProgram(const ProgramRun &run);

// The whole file, or "" when it cannot be read.
std::string ReadFileText(const std::string &path);
bool FileExists(const std::string &path);
