/*
 * Runs a program as a child process under a time limit and reads back the files it leaves. The
 * child arranges its group, folder, output and environment before it becomes the program, while
 * the parent polls for its end. Output travels through files, so callers read it after RunProgram
 * returns.
 */
#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

int RunProgram(const ProgramRun &run) {
  if (run.argv.empty()) return 127;
  std::vector<char *> argv;
  for (const std::string &a : run.argv) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    // A group of its own, so that a launcher's children go down with it.
    setpgid(0, 0);
    // Must come before the opens, which resolve relative output paths against this folder.
    if (chdir(run.workDir.c_str()) != 0) _exit(127);
    const int out = open(run.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(run.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    // Unset first, so a name in both lists ends up set.
    for (const std::string &name : run.unsetEnv) unsetenv(name.c_str());
    for (const auto &var : run.setEnv) setenv(var.first.c_str(), var.second.c_str(), 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);  // also here: whichever runs first
  const auto deadline = std::chrono::steady_clock::now() + run.timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // The negative pid addresses the whole group; the waitpid after it collects the killed
      // child.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // For example, death by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFileText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}
