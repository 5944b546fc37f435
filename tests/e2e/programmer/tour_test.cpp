// The tour in examples/ runs on the built-in world as scripts/run.sh runs it,
// twice: on a blank part and on the image the first run wrote.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgrammerTour, RunsOnTheBuiltInWorld) {
  const fs::path work = TOUR_WORK_DIR;
  fs::remove_all(work);
  fs::create_directories(work);
  ProgramRun run;
  run.argv = {QVBURN_PATH};
  run.workDir = work.string();
  run.setEnv = {{"QV_UI_SCRIPT", QVBURN_TOUR_SCRIPT},
                {"XDG_STATE_HOME", (work / "state").string()}};
  run.unsetEnv = {"QV_SIM", "QV_UI"};
  run.stdoutPath = "transcript.out";
  run.stderrPath = "stderr.out";
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(RunProgram(run), 0) << ReadFileText((work / "stderr.out").string());
    const std::string transcript = ReadFileText((work / "transcript.out").string());
    EXPECT_NE(transcript.find("\"EPROM was programmed successfully\"\n"), std::string::npos)
        << transcript;
    EXPECT_EQ(transcript.find("error "), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("end 129 1127\n"), std::string::npos) << transcript;
  }
}

}  // namespace
