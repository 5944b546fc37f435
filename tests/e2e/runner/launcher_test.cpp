// The runner end to end, on a fake program that prints its script, run
// directly and through fake launchers: the environment reaches the program
// through a launcher, and wine-differs turns a difference into a pass and a
// match into a failure only when a launcher is used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// Ends with a complete line, so a further section can be appended directly, as kMark and the
// malformed rows are.
const char kCase[] =
    "A case the fake program passes: its transcript is its script.\n"
    "=== world.toml\n"
    "trace = \"trace.log\"\n"
    "=== script\n"
    "click IDOK\n"
    "=== transcript\n"
    "click IDOK\n";
const char kMark[] = "=== wine-differs\nthe launcher prints one line more\n";

struct LauncherCase {
  const char *launcher;  // nullptr: none
  bool marked;
  int status;
  const char *output;
};

// Without a launcher the mark changes nothing. Under "same" it turns status 0 into 1, and under
// "differ" 1 into 0, with the reason from kMark repeated in the output. An empty output string is
// found in any text, so those rows rest on the status and the last check.
const LauncherCase kCases[] = {
    {nullptr, false, 0, ""},
    {nullptr, true, 0, ""},
    {"same", false, 0, ""},
    {"same", true, 1, "matches now: remove the wine-differs mark"},
    {"differ", false, 1, "+one line more\n"},
    {"differ", true, 0,
     "differs as expected under the launcher: the launcher prints one line more\n"
     "--- expected/transcript\n"},
};

// Starts the built runner as a child process for each row, so its command line, exit status and
// printed text are tested together.
TEST(Launcher, WineDiffersAndTheEnvironment) {
  const fs::path dir = fs::path(WORK_DIR) / "launcher";
  fs::remove_all(dir);
  fs::create_directories(dir);
  int row = 0;
  for (const LauncherCase &c : kCases) {
    // Each row has a case file of its own, while the work folder is shared: the runner empties it
    // before every run.
    const fs::path caseFile = dir / ("row" + std::to_string(row++) + ".case");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the runner opens it.
    std::ofstream(caseFile) << kCase << (c.marked ? kMark : "");
    ProgramRun run;
    run.argv = {CASE_RUNNER_PATH};
    if (c.launcher) {
      run.argv.push_back("--launcher");
      // Path and mode go in as one argument, which the runner splits at blanks into two words.
      // FAKE_DIR therefore must not contain a blank.
      run.argv.push_back(std::string(FAKE_DIR "/launcher.sh ") + c.launcher);
    }
    run.argv.insert(run.argv.end(),
                    {FAKE_DIR "/program.sh", caseFile.string(), (dir / "work").string()});
    // The runner's own output files land here, beside the work folder and not in it, so emptying
    // that folder does not remove them.
    run.workDir = dir.string();
    run.stdoutPath = "runner.out";
    run.stderrPath = "runner.err";
    const int status = RunProgram(run);
    const std::string output = ReadFileText((dir / "runner.out").string());
    EXPECT_EQ(status, c.status) << caseFile << "\n" << output;
    EXPECT_NE(output.find(c.output), std::string::npos) << caseFile << "\n" << output;
    EXPECT_EQ(output.find("wrong place"), std::string::npos) << output;
  }
}

struct MalformedCase {
  std::string text;
  std::vector<std::string> extraArgs;
  const char *error;
};

TEST(Launcher, MalformedCasesAndCommandLinesExitWith2) {
  const fs::path dir = fs::path(WORK_DIR) / "malformed";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // ParseCaseFile refuses the first row; it accepts the next two, whose bodies fail later in
  // ReadExpectations. A bare "--launcher" takes the program path as its command and leaves two
  // positional arguments instead of three. The " " splits into no words, which leaves the launcher
  // empty.
  const MalformedCase cases[] = {
      {std::string(kCase) + "=== counts\n1 sleep 2\n", {}, "unknown section \"counts\""},
      {std::string(kCase) + "=== trace-counts\nmany sleep 2\n", {}, "is not \"N PREFIX\""},
      {std::string(kCase) + "=== eeprom-after\n3c 7\n", {}, "eeprom-after: bad token \"7\""},
      {kCase, {"--launcher"}, "usage: case_runner"},
      {kCase, {"--launcher", " "}, "usage: case_runner"},
      {kCase, {"--verbose"}, "usage: case_runner"},
  };
  int row = 0;
  for (const MalformedCase &c : cases) {
    const fs::path caseFile = dir / ("row" + std::to_string(row++) + ".case");
    std::ofstream(caseFile) << c.text;
    ProgramRun run;
    run.argv = {CASE_RUNNER_PATH};
    // These must come before the positional arguments, or the bare "--launcher" would have nothing
    // after it to swallow.
    run.argv.insert(run.argv.end(), c.extraArgs.begin(), c.extraArgs.end());
    run.argv.insert(run.argv.end(),
                    {FAKE_DIR "/program.sh", caseFile.string(), (dir / "work").string()});
    run.workDir = dir.string();
    run.stdoutPath = "runner.out";
    run.stderrPath = "runner.err";
    EXPECT_EQ(RunProgram(run), 2) << caseFile;
    // Complaints about a malformed case or command line go to standard error, unlike the
    // differences, which the other test reads from runner.out.
    const std::string error = ReadFileText((dir / "runner.err").string());
    EXPECT_NE(error.find(c.error), std::string::npos) << caseFile << ": " << error;
  }
}

}  // namespace
