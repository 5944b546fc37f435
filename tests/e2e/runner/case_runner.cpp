// case_runner [--launcher CMD] PROGRAM CASEFILE WORKDIR
//
// Runs one end-to-end case (see case_file.h): empties WORKDIR, writes the
// case's world, script and EEPROM there, runs PROGRAM in it headless
// (QV_SIM, QV_UI_SCRIPT, XDG_STATE_HOME=WORKDIR/state), then compares what
// it printed and left with the case. With --launcher the program runs as
// `CMD PROGRAM` (CMD split at blanks) with the same environment and folder:
// that is how the cases run under Wine.
//
// Exit status: 0 the case passes, 1 it fails (the differences are printed),
// 2 the case file or the command line is malformed.
#include <stdio.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "case_checks.h"
#include "case_file.h"
#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] = "usage: case_runner [--launcher CMD] PROGRAM CASEFILE WORKDIR\n";

std::vector<std::string> SplitWords(const std::string &text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

bool WriteFile(const fs::path &path, const std::string &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && written;
}

int Malformed(const std::string &caseFile, const std::string &why) {
  fprintf(stderr, "%s: %s\n", caseFile.c_str(), why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> launcher, positional;
  bool hasLauncher = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--launcher" && i + 1 < argc) {
      launcher = SplitWords(argv[++i]);
      hasLauncher = true;
    } else if (!arg.empty() && arg[0] != '-') {
      positional.push_back(arg);
    } else {
      fputs(kUsage, stderr);
      return 2;
    }
  }
  if (positional.size() != 3 || (hasLauncher && launcher.empty())) {
    fputs(kUsage, stderr);
    return 2;
  }
  std::error_code ec;
  const fs::path program = fs::absolute(positional[0]);
  const std::string caseFile = positional[1];
  const fs::path work = fs::absolute(positional[2]);

  if (!fs::is_regular_file(caseFile)) return Malformed(caseFile, "cannot read the case file");
  CaseFile c;
  CaseExpectations expected;
  std::string error;
  const std::string imagesDir = (fs::path(caseFile).parent_path() / "images").string();
  if (!ParseCaseFile(ReadFileText(caseFile), &c, &error) ||
      !ReadExpectations(c, imagesDir, &expected, &error)) {
    return Malformed(caseFile, error);
  }

  fs::remove_all(work, ec);
  fs::create_directories(work / "state", ec);
  bool written = !ec && WriteFile(work / "world.toml", expected.world) &&
                 WriteFile(work / "script", expected.script);
  if (written && expected.hasEepromBefore) {
    written = WriteFile(work / "eeprom.bin",
                        std::string(expected.eepromBefore.begin(), expected.eepromBefore.end()));
  }
  if (!written) {
    fprintf(stderr, "%s: cannot prepare the work folder\n", work.c_str());
    return 1;
  }

  ProgramRun run;
  run.argv = launcher;
  run.argv.push_back(program.string());
  run.workDir = work.string();
  run.setEnv = {{"QV_SIM", (work / "world.toml").string()},
                {"QV_UI_SCRIPT", (work / "script").string()},
                {"XDG_STATE_HOME", (work / "state").string()}};
  run.unsetEnv = {"QV_UI"};
  run.stdoutPath = "transcript.out";
  run.stderrPath = "stderr.out";

  RunOutcome outcome;
  outcome.status = RunProgram(run);
  outcome.stdoutText = ReadFileText((work / "transcript.out").string());
  outcome.stderrText = ReadFileText((work / "stderr.out").string());
  outcome.hasTrace = FileExists((work / "trace.log").string());
  outcome.trace = ReadFileText((work / "trace.log").string());
  outcome.hasEeprom = FileExists((work / "eeprom.bin").string());
  outcome.eeprom = ReadFileText((work / "eeprom.bin").string());

  const CaseVerdict verdict = Judge(expected, CompareRun(expected, outcome), hasLauncher);
  fputs(verdict.message.c_str(), stdout);
  if (verdict.exitStatus != 0)
    printf("%s: FAILED (work folder %s)\n", caseFile.c_str(), work.c_str());
  return verdict.exitStatus;
}
