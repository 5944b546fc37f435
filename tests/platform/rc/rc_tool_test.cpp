// qv_rc as the build runs it: exit status, messages, the output and
// dependency files, and nothing left behind on failure.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Runs the built qv_rc through the shell and judges it by exit status, stderr and the files it
// leaves. SetUp gives each test an empty scratch directory; Write fills it, Path names a file in
// it for the command line, Run executes the tool, and Files lists what is there afterwards. Each
// Run overwrites err_, so messages must be checked before the next one. The tests expect 0 for
// success, 1 for a failed compile or write and 2 for a bad command line.
class RcTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Tests within one process
    // reuse the name, hence the removal first.
    dir_ = fs::temp_directory_path() / ("rc_tool_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports failure without throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }

  // Runs qv_rc with `args`; its exit status, and its stderr in err_.
  int Run(const std::string &args) {
    const fs::path errFile = dir_ / "stderr.txt";
    const std::string cmd = "'" QV_RC_PATH "' " + args + " 2>'" + errFile.string() + "'";
    const int status = std::system(cmd.c_str());
    err_ = ReadFile(errFile);
    // Removed before returning, so that Files never lists the capture itself.
    fs::remove(errFile);
    // -1 marks a run that did not exit normally; a real exit status is never negative.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void Write(const std::string &name, const std::string &text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // Run.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }

  // The single quotes keep a name with a space, such as "a b.rc", one shell argument; the path
  // itself must not contain one.
  std::string Path(const std::string &name) const { return "'" + (dir_ / name).string() + "'"; }

  fs::path dir_;
  std::string err_;
};

TEST_F(RcTool, CompilesTheTestScriptWithDepfileAndNotes) {
  ASSERT_EQ(Run("'" QV_TEST_DATA_DIR "/shapes.rc' " + Path("out.cpp") +
                " -I '" QV_TEST_ICON_DIR "' --depfile " + Path("out.d")),
            0)
      << err_;
  EXPECT_EQ(Files(), (std::set<std::string>{"out.cpp", "out.d"})) << "no temporary file remains";
  const std::string cpp = ReadFile(dir_ / "out.cpp");
  EXPECT_NE(cpp.find("const QvResourceTable qv_resources_shapes = {"), std::string::npos);
  EXPECT_NE(cpp.find("QvRegisterResources(&qv_resources_shapes)"), std::string::npos);
  const std::string deps = ReadFile(dir_ / "out.d");
  // Position 0: the output file has to be the first target in the dependency file.
  EXPECT_EQ(deps.find((dir_ / "out.cpp").string() + ":"), 0u) << deps;
  for (const char *dep : {QV_TEST_DATA_DIR "/shapes.rc", QV_TEST_DATA_DIR "/resource.h",
                          QV_TEST_ICON_DIR "/app.ico", QV_TEST_ICON_DIR "/small.ico"}) {
    EXPECT_NE(deps.find(dep), std::string::npos) << dep;
  }
  EXPECT_NE(err_.find("shapes.rc:30: note: skipped ACCELERATORS resource"), std::string::npos)
      << err_;
}

TEST_F(RcTool, SymbolOption) {
  Write("a b.rc", "STRINGTABLE BEGIN 1 \"x\" END\n");
  ASSERT_EQ(Run(Path("a b.rc") + " " + Path("x.cpp") + " --symbol my_table"), 0) << err_;
  EXPECT_NE(ReadFile(dir_ / "x.cpp").find("const QvResourceTable my_table = {"), std::string::npos);
  ASSERT_EQ(Run(Path("a b.rc") + " " + Path("y.cpp")), 0) << err_;
  EXPECT_NE(ReadFile(dir_ / "y.cpp").find("qv_resources_a_b"), std::string::npos);
}

// Output and dependency file from an earlier run must go too, or a build could take the stale
// table for a current one.
TEST_F(RcTool, BadScriptFailsAndLeavesNoOutput) {
  Write("bad.rc", "#include <windows.h>\n1 DIALOGEX 0, 0, 10, 10\nBEGIN\n LTEXT \"a\" 1\nEND\n");
  Write("out.cpp", "// a stale table from an earlier build\n");
  Write("out.d", "stale\n");
  EXPECT_EQ(Run(Path("bad.rc") + " " + Path("out.cpp") + " --depfile " + Path("out.d")), 1);
  EXPECT_NE(err_.find("bad.rc:4: expected ',', found '1'\n"), std::string::npos) << err_;
  EXPECT_EQ(Files(), std::set<std::string>{"bad.rc"});
}

TEST_F(RcTool, MissingInputAndUnwritableOutput) {
  EXPECT_EQ(Run(Path("none.rc") + " " + Path("out.cpp")), 1);
  EXPECT_NE(err_.find("none.rc:0: cannot read script: not found"), std::string::npos) << err_;
  Write("ok.rc", "STRINGTABLE BEGIN 1 \"x\" END\n");
  EXPECT_EQ(Run(Path("ok.rc") + " " + Path("no/such/dir/out.cpp")), 1);
  EXPECT_NE(err_.find("cannot write the output file"), std::string::npos) << err_;
  EXPECT_EQ(Files(), std::set<std::string>{"ok.rc"});
}

TEST_F(RcTool, BadCommandLines) {
  for (const char *args : {"", "only.rc", "a.rc b.cpp c.cpp", "a.rc b.cpp --bogus", "a.rc b.cpp -I",
                           "a.rc b.cpp --depfile"}) {
    SCOPED_TRACE(args);
    // None of the named files exists, yet the status is 2 and not 1: arguments are judged before
    // any file is read.
    EXPECT_EQ(Run(args), 2);
    EXPECT_EQ(err_.rfind("usage: qv_rc", 0), 0u) << err_;
  }
}

}  // namespace
