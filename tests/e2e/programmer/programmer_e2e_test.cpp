// qvBurn end to end: every cases/*.case runs the program headless against its
// world and script, then the transcript, the EEPROM file and the trace are
// compared with the case's expectations (see case_file.h).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "case_file.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kTimeout = std::chrono::seconds(60);
const char kImagesDir[] = QVBURN_CASES_DIR "/images";

// A file that cannot be opened reads as an empty string, so a caller that must tell missing from
// empty has to check for the file itself.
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

// Empty lines are dropped, so blank lines in a trace or counts section are not taken as
// expectations.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Runs qvBurn in work with the given script and world (none: the built-in
// world), its EEPROM state under work/state; returns its exit status, or -1
// when it had to be killed. Standard output and error go to
// work/transcript.out and work/stderr.out.
int RunProgram(const fs::path &work, const fs::path &script, const fs::path &world) {
  // The child leaves by exec or _exit alone. A plain return or exit would carry on as a second
  // copy of the test program and flush its buffered output twice.
  const pid_t pid = fork();
  if (pid == 0) {
    // Must come before the two opens, whose names are relative to work. A relative script or world
    // path would also be looked up from work after this.
    if (chdir(work.c_str()) != 0) _exit(126);
    const int out = open("transcript.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    setenv("XDG_STATE_HOME", (work / "state").c_str(), 1);
    if (world.empty()) {
      // Clears a value inherited from the caller's environment, which would otherwise reach the
      // program in place of an unset one.
      unsetenv("QV_SIM");
    } else {
      setenv("QV_SIM", world.c_str(), 1);
    }
    setenv("QV_UI_SCRIPT", script.c_str(), 1);
    execl(QVBURN_PATH, "qvBurn", static_cast<char *>(nullptr));
    // Reached only when exec fails; the parent then sees status 127, or 126 when the set-up above
    // failed.
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child is still running, so this polls about every 5 ms
  // until it ends or the deadline passes.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child so that it does not stay behind as a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Death by a signal becomes 128 plus its number, for example 134 for SIGABRT (6), so a crash
  // cannot pass for exit status 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string DescribeByteDifferences(const std::vector<uint8_t> &expected,
                                    const std::vector<uint8_t> &actual) {
  std::ostringstream text;
  text << "expected " << expected.size() << " bytes, got " << actual.size() << "\n";
  int shown = 0;
  // Runs to the longer of the two lengths, so missing and surplus bytes are found too, and stops
  // after 16 differences to keep the message short.
  for (size_t i = 0; i < std::max(expected.size(), actual.size()) && shown < 16; ++i) {
    // Past the end the value is -1, which no byte equals, so a position that only one side has
    // counts as a difference.
    const int e = i < expected.size() ? expected[i] : -1;
    const int a = i < actual.size() ? actual[i] : -1;
    if (e == a) continue;
    char line[64];
    snprintf(line, sizeof line, "  byte %3zu: expected %02x, got %02x\n", i, e & 0xff, a & 0xff);
    text << line;
    ++shown;
  }
  return text.str();
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(QVBURN_CASES_DIR)) {
    if (entry.path().extension() == ".case") names.push_back(entry.path().stem().string());
  }
  // directory_iterator gives no fixed order; sorting keeps the order of the tests the same from
  // run to run.
  std::sort(names.begin(), names.end());
  return names;
}

class ProgrammerCase : public testing::TestWithParam<std::string> {};

TEST_P(ProgrammerCase, MatchesExpectations) {
  const fs::path casePath = fs::path(QVBURN_CASES_DIR) / (GetParam() + ".case");
  CaseFile c;
  std::string error;
  ASSERT_TRUE(ParseCaseFile(ReadText(casePath), &c, &error)) << casePath << ": " << error;
  for (const char *required : {"world.toml", "script", "transcript"}) {
    ASSERT_TRUE(c.Has(required)) << casePath << ": no section " << required;
  }

  const fs::path work = fs::path(QVBURN_WORK_DIR) / GetParam();
  // Removes what an earlier run left, so that an old trace.log or eeprom.bin cannot be compared as
  // if this run had written it.
  fs::remove_all(work);
  fs::create_directories(work);
  WriteBytes(work / "world.toml", c.sections["world.toml"]);
  WriteBytes(work / "script", c.sections["script"]);
  // Without this section no eeprom.bin is put in place, and the program starts with the file
  // absent.
  if (c.Has("eeprom.in")) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ParseImageNotation(c.sections["eeprom.in"], kImagesDir, &bytes, &error))
        << "eeprom.in: " << error;
    WriteBytes(work / "eeprom.bin", std::string(bytes.begin(), bytes.end()));
  }

  const int status = RunProgram(work, work / "script", work / "world.toml");
  // EXPECT rather than ASSERT, so after a bad exit the transcript, EEPROM and trace are still
  // compared and reported.
  EXPECT_EQ(status, 0) << "standard error:\n" << ReadText(work / "stderr.out");
  EXPECT_EQ(c.sections["transcript"], ReadText(work / "transcript.out"));

  if (c.Has("eeprom")) {
    std::vector<uint8_t> expected;
    ASSERT_TRUE(ParseImageNotation(c.sections["eeprom"], kImagesDir, &expected, &error))
        << "eeprom: " << error;
    const std::string file = ReadText(work / "eeprom.bin");
    const std::vector<uint8_t> actual(file.begin(), file.end());
    EXPECT_TRUE(expected == actual) << "EEPROM file differs:\n"
                                    << DescribeByteDifferences(expected, actual);
  }

  const std::vector<std::string> trace = Lines(ReadText(work / "trace.log"));
  if (c.Has("trace")) {
    // The search position only moves forward. Wanted lines A, A match the first and third lines of
    // a trace A, B, A, because each find starts after the line matched before it.
    auto at = trace.begin();
    for (const std::string &line : Lines(c.sections["trace"])) {
      at = std::find(at, trace.end(), line);
      if (at == trace.end()) {
        ADD_FAILURE() << "trace lacks, in order: " << line;
        // Once a line is not found, at stands at the end of the trace, so there is nowhere left to
        // look for the later ones.
        break;
      }
      ++at;
    }
  }
  if (c.Has("counts")) {
    for (const std::string &line : Lines(c.sections["counts"])) {
      // Splits at the first blank only, so the prefix may hold blanks itself: "64 sleep 2" gives
      // 64 and "sleep 2".
      const size_t blank = line.find(' ');
      ASSERT_NE(blank, std::string::npos) << "counts: " << line;
      const long expected = std::strtol(line.substr(0, blank).c_str(), nullptr, 10);
      const std::string prefix = line.substr(blank + 1);
      const long actual = std::count_if(trace.begin(), trace.end(), [&](const std::string &t) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test. An expected count of 0 states that no such line may appear.
        return t.rfind(prefix, 0) == 0;
      });
      EXPECT_EQ(expected, actual) << "trace lines beginning with \"" << prefix << "\"";
    }
  }
}

// The folder is listed when the tests are registered, so a new .case file becomes a test without a
// change here.
INSTANTIATE_TEST_SUITE_P(Cases, ProgrammerCase, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string> &info) {
                           // The file's stem becomes part of the test name, where GoogleTest
                           // accepts only letters, digits and underscores.
                           return info.param;
                         });

// The tour in examples/ runs on the built-in world as scripts/run.sh runs it,
// twice: on a blank part and on the image the first run wrote.
TEST(ProgrammerTour, RunsOnTheBuiltInWorld) {
  const fs::path work = fs::path(QVBURN_WORK_DIR) / "tour";
  // Cleared once, before the loop and not inside it, so the second run finds the state directory
  // as the first one left it.
  fs::remove_all(work);
  fs::create_directories(work);
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(RunProgram(work, QVBURN_TOUR_SCRIPT, ""), 0) << ReadText(work / "stderr.out");
    // RunProgram truncates the transcript at each start, so this text comes from the current run
    // alone.
    const std::string transcript = ReadText(work / "transcript.out");
    EXPECT_NE(transcript.find("\"EPROM was programmed successfully\"\n"), std::string::npos)
        << transcript;
    EXPECT_EQ(transcript.find("error "), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("end 129 1127\n"), std::string::npos) << transcript;
  }
}

}  // namespace
