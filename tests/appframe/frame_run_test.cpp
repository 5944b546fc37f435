// The frame as a program: the test program runs headless against a world file
// and a script; its transcript, trace and exit code are checked.
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

struct RunCase {
  const char *name;
  std::string world;  // without the trace key
  std::string script;
  Lines transcript;
  Lines trace;
};

const RunCase kRunCases[] = {
    {"WithDevice",
     "[[device]]\nname = \"USB 6250 Video\"\nchip_id = 18\n",
     "click 1\n",
     {"box \"frame app\" \"device bound, chip 18, COM initialised\"", "end 200 1"},
     {"get 0x101c -> 0x00000000 12000000"}},
    {"WithoutDevice",
     "",
     "click 1\n",
     {"box \"frame app\" \"no device, COM uninitialised\"", "end 200 1"},
     {}},
    {"FilterWithoutInterface",
     "[[device]]\nname = \"USB 6250 Video\"\ncustom_property = false\n",
     "click 1\n",
     {"box \"frame app\" \"no device, COM uninitialised\"", "end 200 1"},
     {}},
    // The script runs out: the driver closes the dialog as the close box would.
    {"ScriptRunsOut",
     "[[device]]\nname = \"USB 6250 Video\"\nchip_id = 18\n",
     "",
     {"box \"frame app\" \"device bound, chip 18, COM initialised\"", "end 200 2"},
     {"get 0x101c -> 0x00000000 12000000"}},
};

Lines ReadLines(const std::string &path) {
  Lines lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class FrameRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FrameRunTest, TranscriptTraceAndExitCode) {
  const RunCase &c = GetParam();
  char pattern[] = "/tmp/frame_run_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  std::ofstream(dir + "/world.toml") << "trace = \"trace.log\"\n" << c.world;
  std::ofstream(dir + "/run.script") << c.script;

  // The command line must be ignored; the exit code is always 0.
  const std::string command = "cd " + dir + " && QV_SIM=world.toml QV_UI_SCRIPT=run.script '" +
                              FRAME_APP_PATH + "' --some arguments >out.txt 2>err.txt";
  int status = system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ostringstream err;
  err << std::ifstream(dir + "/err.txt").rdbuf();
  EXPECT_EQ(ReadLines(dir + "/out.txt"), c.transcript) << err.str();
  EXPECT_EQ(ReadLines(dir + "/trace.log"), c.trace);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Frame, FrameRunTest, ::testing::ValuesIn(kRunCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
