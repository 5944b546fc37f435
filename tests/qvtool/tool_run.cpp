/*
 * Forks the program under test into a work folder, waits for it, and hands back its exit status
 * with the output it left. Parent and child share no pipe: the child writes TAG.out and TAG.err in
 * the work folder, and Finish reads them once the child has ended, so Start and Finish must be
 * given the same folder and tag. Under settles which builds run, directly or through a launcher.
 * The other helpers write the worlds and templates a run takes in, or inspect the trace and files
 * it leaves.
 */
#include "tool_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so counting in a trace that does not exist yet
// gives 0, as KillWhenWriting's polling needs.
std::string ReadText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path &path, const std::string &text) {
  // The temporary stream closes at the end of this statement, so the text is in the file before a
  // caller starts a program on it.
  std::ofstream(path, std::ios::binary) << text;
}

const Programs &Under() {
  // Initialised once, at the first call: later changes to the environment do not alter the choice,
  // and references to the strings stay valid for Exec.
  static const Programs programs = [] {
    const char *win = getenv("QV_TEST_WIN_BUILD");
    if (!win || !*win) return Programs{"", QVTOOL_PATH, QVBURN_PATH};
    const std::string dir = win;
    return Programs{std::string(QV_SOURCE_DIR) + "/scripts/wine-run.sh", dir + "/tools/qvtool/qvtool.exe",
                    dir + "/eprom/qvBurn.exe"};
  }();
  return programs;
}

fs::path Work() {
  // A folder per test, named by its suite too: the test programs share the
  // work folder, and ctest may run any two of them at once.
  const auto *info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised tests have '/' in their names, which would nest folders: A/B.C/0 becomes
  // A_B.C_0.
  for (char &c : name) c = c == '/' ? '_' : c;
  const fs::path dir = fs::path(QVTOOL_WORK_DIR + std::string(Under().launcher.empty() ? "" : "-wine")) / name;
  // Counters, logs and traces of an earlier run would change the results. A second call within one
  // test also wipes what the first call's folder held.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// In a forked child, standard output and error set up: runs the program in
// the work folder on the world (under the launcher, if any). Never returns.
[[noreturn]] void Exec(const fs::path &work, const fs::path &world, const std::string &program,
                       const std::vector<std::string> &args) {
  // Set in the child only, so the test process keeps its own environment. WindowsProgramIn
  // searches for exactly this value: change both together.
  setenv("XDG_STATE_HOME", (work / "state").c_str(), 1);
  setenv("QV_SIM", world.c_str(), 1);
  std::vector<char *> argv;
  const std::string &launcher = Under().launcher;
  // wine-run.sh takes its runner and prefix from the same Windows build.
  if (!launcher.empty()) setenv("QV_WIN_BUILD", getenv("QV_TEST_WIN_BUILD"), 1);
  // With a launcher, argv is the script, the program, then the arguments; without one, the program
  // itself is argv[0], which execv runs.
  if (!launcher.empty()) argv.push_back(const_cast<char *>(launcher.c_str()));
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and buffered output copied from
  // the test process by fork.
  _exit(127);
}

void RedirectInto(const fs::path &work, const std::string &tag) {
  if (chdir(work.c_str()) != 0) _exit(126);
  const int out = open((tag + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open((tag + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || err < 0) _exit(126);
  dup2(out, 1);
  dup2(err, 2);
}

pid_t Start(const fs::path &work, const fs::path &world, const std::string &program,
            const std::vector<std::string> &args, const std::string &tag, const fs::path &script) {
  const pid_t pid = fork();
  if (pid == 0) {
    RedirectInto(work, tag);
    if (!script.empty()) setenv("QV_UI_SCRIPT", script.c_str(), 1);
    Exec(work, world, program, args);
  }
  return pid;
}

Outcome Finish(pid_t pid, const fs::path &work, const std::string &tag) {
  int status = 0;
  // The wait comes before the reads, as the output is complete only after the program has ended.
  waitpid(pid, &status, 0);
  Outcome r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadText(work / (tag + ".out"));
  r.err = ReadText(work / (tag + ".err"));
  return r;
}

Outcome Tool(const fs::path &work, const fs::path &world, const std::vector<std::string> &args) {
  // The tag is fixed, so each call overwrites the files of the one before; the returned Outcome
  // keeps its own copy of the text.
  return Finish(Start(work, world, Under().tool, args, "tool"), work, "tool");
}

fs::path World(const fs::path &work, int boards, unsigned size, const std::string &extra,
               const std::string &name) {
  // In TOML a top-level key must stand before the first table, or it would belong to the device.
  std::string text = "trace = \"trace.log\"\n";
  for (int i = 0; i < boards; ++i) {
    text += "[[device]]\nname = \"USB 6250 Video\"\nchip_id = 18\nchip_config = 0x10\n";
    // The extra text follows this board's tables and precedes the next [[device]], so a
    // [[device.fault]] in it belongs to this board.
    text += "[device.eeprom]\nsize = " + std::to_string(size) + "\nfile = \"eeprom" + std::to_string(i) +
            ".bin\"\n" + extra;
  }
  WriteText(work / name, text);
  return work / name;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  // "a\n\nb" gives "a", "" and "b"; "a\n" gives only "a", and empty text gives no line.
  if (begin < text.size()) lines.push_back(text.substr(begin));
  return lines;
}

std::string PortPath(int port) {
  return "\\\\?\\usb#vid_0000&pid_6250#hub&0&" + std::to_string(port) +
         "#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
}

int Count(const std::string &text, const std::string &what) {
  int n = 0;
  // The search resumes one character on, so overlapping matches count: "aa" is found twice in
  // "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

Outcome Template(const fs::path &work, const std::string &out, const char *chip, const char *config) {
  // A separate file name leaves the test's own world.toml untouched.
  const fs::path world = World(work, 0, 256, "", "none.toml");
  return Tool(work, world, {"eeprom", "template", "--chip", chip, "--config", config, "-o", out});
}

void WriteSmallTemplate(const fs::path &work) {
  ASSERT_EQ(0, Template(work, "t.toml").status);
  std::string text = ReadText(work / "t.toml");
  const std::string product = "\"Product String\" = \"USB 6250 Video\"";
  const size_t at = text.find(product);
  ASSERT_NE(std::string::npos, at);
  text.replace(at, product.size(), "\"Product String\" = \"\"");
  WriteText(work / "small.toml", text);
}

pid_t WindowsProgramIn(const fs::path &work) {
  const std::string mark = "XDG_STATE_HOME=" + (work / "state").string();
  for (const auto &entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string command = ReadText(entry.path() / "cmdline");
    // Arguments in cmdline are separated by NUL, so this compares the whole first argument. A
    // process that has gone meanwhile reads as empty and is passed over.
    if (command.compare(0, command.find('\0'), Under().tool) != 0) continue;
    const std::string environment = ReadText(entry.path() / "environ");
    for (size_t at = 0; at < environment.size(); at = environment.find('\0', at) + 1) {
      if (environment.compare(at, environment.find('\0', at) - at, mark) == 0) return std::stoi(name);
      // Without this break, npos + 1 would wrap to 0 and the scan would start over for ever.
      if (environment.find('\0', at) == std::string::npos) break;
    }
  }
  return 0;
}

Outcome KillWhenWriting(pid_t pid, const fs::path &work, const std::string &tag) {
  // Long enough for a loaded machine's Wine start-up.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Count(ReadText(work / "trace.log"), kDataWrite) < 1 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const pid_t windows = Under().launcher.empty() ? 0 : WindowsProgramIn(work);
  // The child has not been waited for yet, so its pid cannot have passed to another process.
  kill(windows > 0 ? windows : pid, SIGKILL);
  return Finish(pid, work, tag);
}

std::vector<std::string> FilesUnder(const fs::path &dir) {
  std::vector<std::string> names;
  for (const auto &entry : fs::recursive_directory_iterator(dir)) {
    names.push_back(entry.path().lexically_relative(dir).generic_string());
  }
  // Directory iteration has no set order; sorting lets two listings be compared directly.
  std::sort(names.begin(), names.end());
  return names;
}

void ExpectOnlyTheOutputFiles(const fs::path &work, const fs::path &world, const std::vector<std::string> &args,
                              const std::vector<OutputFile> &files) {
  enum Before { Nothing, AnOldFile, AFolder };
  for (Before before : {Nothing, AnOldFile, AFolder}) {
    SCOPED_TRACE(before == Nothing ? "new files" : before == AnOldFile ? "over old files" : "onto folders");
    for (const OutputFile &f : files) {
      fs::remove_all(work / f.name);
      // A 10-byte text meets 110 old bytes, so a write that failed to truncate would leave a tail
      // and the comparison would fail.
      if (before == AnOldFile) WriteText(work / f.name, std::string(f.text.size() + 100, 'x'));  // longer than its text
      if (before == AFolder) fs::create_directory(work / f.name);
    }
    // What was there, the files asked for, and the run's own output and
    // trace: nothing else.
    std::vector<std::string> expected = FilesUnder(work);
    for (const OutputFile &f : files) {
      // In the other two rounds the names are already in the listing taken above.
      if (before == Nothing) expected.push_back(f.name);
    }
    for (const char *own : {"tool.out", "tool.err", "trace.log"}) {
      // These exist after the first run, and adding them again would list them twice.
      if (!fs::exists(work / own)) expected.push_back(own);
    }
    std::sort(expected.begin(), expected.end());
    const Outcome run = Tool(work, world, args);
    if (before == AFolder) {
      EXPECT_NE(0, run.status) << run.out << run.err;
    } else {
      EXPECT_EQ(0, run.status) << run.out << run.err;
      for (const OutputFile &f : files) {
        EXPECT_EQ(f.text, ReadText(work / f.name)) << f.name;
      }
    }
    // The listing is recursive, so a file dropped inside one of the folders shows up too.
    EXPECT_EQ(expected, FilesUnder(work)) << "files left behind";
  }
}

// Every data word fails nine times before it is kept: a write of about a
// second that ends well, its signature last.
std::string SlowWrite() {
  std::string faults;
  // Words 1 to 63 sit at addresses 4 to 252, and nine failures each make 567 failed calls; word 0
  // gets no fault.
  for (int word = 1; word < 64; ++word) {
    faults += "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = " + std::to_string(4 * word) +
              "\ntimes = 9\nresult = 0x80004005\n";
  }
  return faults;
}
