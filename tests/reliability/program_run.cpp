/*
 * Runs a program as a child process with a filtered environment and redirected streams, waits for
 * it up to a time limit, and sums up how it ended. RunProgram fills a ProgramRun from the wait
 * status and the two output files, and EndFault turns that into a short phrase. The folder must
 * exist beforehand, since the child's output files are created in it.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char **environ;

std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A blank line is kept, but a final newline adds no extra entry.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

ProgramRun RunProgram(const std::string &program, const std::string &dir, int timeoutSeconds) {
  // The caller's environment without its own world, script or display.
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e) {
    if (strncmp(*e, "QV_", 3) != 0 && strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
  }
  env.push_back("QV_SIM=" + dir + "/world.toml");
  env.push_back("QV_UI_SCRIPT=" + dir + "/script");
  std::vector<char *> envp;
  // These pointers lead into env's strings, so env must not change between here and the spawn.
  for (std::string &e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, (dir + "/transcript").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, (dir + "/stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string name = program;
  char *argv[] = {&name[0], nullptr};
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv, envp.data()) != 0) {
    perror(program.c_str());
    exit(2);
  }
  posix_spawn_file_actions_destroy(&files);

  ProgramRun run;
  // One second is 200 polls of 5 ms, so 10 seconds are 2000 polls.
  for (long waited = 0; waited < timeoutSeconds * 200L && !run.ended; ++waited) {
    if (waitpid(pid, &run.status, WNOHANG) == pid) {
      run.ended = true;
    } else {
      const timespec tick = {0, 5 * 1000 * 1000};
      nanosleep(&tick, nullptr);
    }
  }
  if (!run.ended) {
    kill(pid, SIGKILL);
    // Reaps the killed child, so its output files are final before they are read; ended stays
    // false.
    waitpid(pid, &run.status, 0);
  }
  run.transcript = ReadFile(dir + "/transcript");
  run.err = ReadFile(dir + "/stderr");
  return run;
}

std::string EndFault(const ProgramRun &run) {
  // Must come first: a run killed at the timeout would otherwise be reported as signal 9.
  if (!run.ended) return "hangs";
  for (const char *s : {"Sanitizer", "runtime error"}) {
    if (run.err.find(s) != std::string::npos) return std::string("sanitizer report (") + s + ")";
  }
  if (WIFSIGNALED(run.status)) return "killed by signal " + std::to_string(WTERMSIG(run.status));
  if (WEXITSTATUS(run.status) != 0) return "exit status " + std::to_string(WEXITSTATUS(run.status));
  return "";
}
