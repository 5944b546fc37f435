// wine_case [--launcher CMD] [--whole-trace] PROGRAM CASEFILE WORKDIR
//
// Runs one end-to-end case (the format of tests/e2e/programmer/case_file.h)
// through a launcher, e.g. scripts/wine-run.sh for the Windows build under
// Wine, and compares the transcript, the exit status, the EEPROM file and the
// trace as the Linux runners do (--whole-trace: the trace section is the
// whole trace, as qvProbe's cases give it; otherwise its lines in order).
//
// A case may carry "=== wine-differs" with one line: the reason a known
// difference is expected under the launcher. Such a case passes when it
// differs (the differences are printed) and fails when it matches, so that a
// mark never outlives its reason, like a todo in Wine's own tests.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "case_file.h"

namespace fs = std::filesystem;

namespace {

// Limit for one run. When it passes, Run kills the child and returns -1, which Compare reports as
// an exit status.
constexpr auto kTimeout = std::chrono::seconds(120);

// A file that cannot be opened reads as empty text, so a run that never wrote its trace or EEPROM
// file is compared as if it had written nothing.
std::string ReadText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteBytes(const fs::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Splits at newlines, and a final newline adds no extra line: "a\n\nb\n" gives a, b, or with
// keepEmpty a, "", b.
std::vector<std::string> Lines(const std::string &text, bool keepEmpty = false) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (keepEmpty || !line.empty()) lines.push_back(line);
  return lines;
}

// Splits at white space only; quotes mean nothing, so a launcher argument cannot contain a blank.
std::vector<std::string> Words(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Runs the command in the work folder with its output in files there. Returns its exit status, 128
// plus the signal number if a signal ended it (139 for signal 11), or -1 on timeout.
int Run(const std::vector<std::string> &command, const fs::path &work) {
  const pid_t pid = fork();
  if (pid == 0) {
    // _exit, not exit: the forked copy must not flush the parent's buffered streams or run its
    // exit handlers.
    if (chdir(work.c_str()) != 0) _exit(126);
    const int out = open("transcript.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    setenv("XDG_STATE_HOME", (work / "state").c_str(), 1);
    setenv("QV_SIM", (work / "world.toml").c_str(), 1);
    setenv("QV_UI_SCRIPT", (work / "script").c_str(), 1);
    // execvp wants a null-terminated array of mutable pointers; these point into the strings of
    // `command`, which outlive the call.
    std::vector<char *> argv;
    for (const std::string &a : command) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed, for example because the program was not found.
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so the loop can watch the deadline
  // between polls.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child, so that no zombie remains.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every difference as lines for the report.
std::vector<std::string> Compare(CaseFile &c, const fs::path &work, const fs::path &images,
                                 int status, bool wholeTrace) {
  std::vector<std::string> out;
  if (status != 0) out.push_back("exit status " + std::to_string(status) + ", expected 0");
  const std::string transcript = ReadText(work / "transcript.out");
  // The texts are compared whole, so a final newline missing on one side counts as a difference
  // even though every row below then shows as equal.
  if (transcript != c.sections["transcript"]) {
    out.push_back("transcript differs (expected | actual):");
    std::vector<std::string> e = Lines(c.sections["transcript"], true), a = Lines(transcript, true);
    for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
      std::string el = i < e.size() ? e[i] : "(none)", al = i < a.size() ? a[i] : "(none)";
      // Equal rows are indented and printed once; others read "  ! expected | actual".
      out.push_back((el == al ? "    " : "  ! ") + el + (el == al ? "" : " | " + al));
    }
  }
  std::string error;
  if (c.Has("eeprom")) {
    std::vector<uint8_t> expected;
    if (!ParseImageNotation(c.sections["eeprom"], images.string(), &expected, &error)) {
      out.push_back("eeprom section: " + error);
    } else {
      const std::string file = ReadText(work / "eeprom.bin");
      const std::vector<uint8_t> actual(file.begin(), file.end());
      if (expected != actual) out.push_back("EEPROM file differs");
    }
  }
  // Read even without a trace section, because the counts below use it too. Empty lines are
  // dropped here and from the expected lines alike.
  const std::vector<std::string> trace = Lines(ReadText(work / "trace.log"));
  if (c.Has("trace")) {
    if (wholeTrace) {
      if (trace != Lines(c.sections["trace"])) out.push_back("trace differs");
    } else {
      // The expected lines must occur in this order, with others allowed between. Against a trace
      // A B C, the lines A, C pass, while C, A fail at A because the search never goes back.
      auto at = trace.begin();
      for (const std::string &line : Lines(c.sections["trace"])) {
        at = std::find(at, trace.end(), line);
        if (at == trace.end()) {
          out.push_back("trace lacks, in order: " + line);
          break;
        }
        // Steps past the match, so a line expected twice must occur twice.
        ++at;
      }
    }
  }
  for (const std::string &line : Lines(c.sections["counts"])) {
    // Only the first blank separates count from prefix, so the prefix may hold blanks: "2 a b"
    // asks for exactly two trace lines that begin with "a b".
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const long expected = std::strtol(line.substr(0, blank).c_str(), nullptr, 10);
    const std::string prefix = line.substr(blank + 1);
    const long actual = std::count_if(trace.begin(), trace.end(), [&](const std::string &t) {
      return t.rfind(prefix, 0) == 0;
    });
    if (expected != actual)
      out.push_back(std::to_string(actual) + " trace lines begin with \"" + prefix +
                    "\", expected " + std::to_string(expected));
  }
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> launcher;
  bool wholeTrace = false;
  int i = 1;
  // Options come first; the first argument that is not one ends the loop. A --launcher with
  // nothing after it also stops here and ends in the usage message.
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--launcher" && i + 1 < argc)
      launcher = Words(argv[++i]);
    else if (a == "--whole-trace")
      wholeTrace = true;
    else
      break;
  }
  if (argc - i != 3) {
    std::cerr << "usage: wine_case [--launcher CMD] [--whole-trace] PROGRAM CASEFILE WORKDIR\n";
    // Status 2 means the case could not be run, 1 that it ran and failed.
    return 2;
  }
  const fs::path program = argv[i], casePath = argv[i + 1], work = argv[i + 2];
  CaseFile c;
  std::string error;
  if (!ParseCaseFile(ReadText(casePath), &c, &error)) {
    std::cerr << casePath << ": " << error << "\n";
    return 2;
  }
  for (const char *required : {"world.toml", "script", "transcript"})
    if (!c.Has(required)) {
      std::cerr << casePath << ": no section " << required << "\n";
      return 2;
    }
  // Empties the folder, so that no trace or EEPROM file of an earlier run is taken for this one's.
  // Whatever WORKDIR held is lost, but only once the case file has parsed and has its required
  // sections.
  fs::remove_all(work);
  fs::create_directories(work);
  WriteBytes(work / "world.toml", c.sections["world.toml"]);
  WriteBytes(work / "script", c.sections["script"]);
  const fs::path images = casePath.parent_path() / "images";
  if (c.Has("eeprom.in")) {
    std::vector<uint8_t> bytes;
    if (!ParseImageNotation(c.sections["eeprom.in"], images.string(), &bytes, &error)) {
      std::cerr << "eeprom.in: " << error << "\n";
      return 2;
    }
    WriteBytes(work / "eeprom.bin", std::string(bytes.begin(), bytes.end()));
  }
  std::vector<std::string> command = launcher;
  // The run happens in the work folder: a launcher named by path is found first.
  if (!command.empty() && command[0].find('/') != std::string::npos)
    command[0] = fs::absolute(command[0]).string();
  // Made absolute before the child changes folder, or a relative path would no longer lead to the
  // program.
  command.push_back(fs::absolute(program).string());
  const int status = Run(command, work);
  const std::vector<std::string> differences = Compare(c, work, images, status, wholeTrace);
  for (const std::string &line : differences) std::cout << line << "\n";
  if (!differences.empty()) {
    const std::string stderrText = ReadText(work / "stderr.out");
    if (!stderrText.empty()) std::cout << "standard error:\n" << stderrText;
  }
  std::vector<std::string> reason = Lines(c.sections["wine-differs"]);
  // The mark counts only under a launcher; a direct run of the same case must match. A mark
  // section without a line of text is treated as no mark.
  if (!reason.empty() && !launcher.empty()) {
    if (differences.empty()) {
      std::cout << "marked wine-differs (" << reason[0] << ") but matches: take the mark out\n";
      return 1;
    }
    std::cout << "known difference: " << reason[0] << "\n";
    return 0;
  }
  return differences.empty() ? 0 : 1;
}
