// What a station writes and prints, against what another local user or a
// hostile board can plant: links where the station's files go, formulas in
// its CSV, terminal controls in device names, files too large to be images,
// a log on a disk that fills, a world file the simulated board cannot load.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

bool UnderWine() { return !Under().launcher.empty(); }

// Every line of a station log: the seven columns, no more, no fewer
// (quoted fields here hold no ',').
void ExpectWholeRows(const std::string &log) {
  for (const std::string &line : Lines(log)) {
    EXPECT_EQ(6, Count(line, ",")) << "a row cut short or run together: " << line;
  }
  EXPECT_TRUE(log.empty() || log.back() == '\n');
}

// qvtool in work under a file size limit of `limit` bytes (writes past it
// fail with EFBIG, as on a full disk), its output in TAG.out and TAG.err.
Outcome ToolWithFileLimit(const fs::path &work, const fs::path &world, const std::vector<std::string> &args,
                          rlim_t limit, const std::string &tag) {
  const pid_t pid = fork();
  if (pid == 0) {
    RedirectInto(work, tag);
    signal(SIGXFSZ, SIG_IGN);  // kept across exec: the write fails instead
    const rlimit fsize = {limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(126);
    Exec(work, world, Under().tool, args);
  }
  return Finish(pid, work, tag);
}

// Links planted where the station's files go are never followed: the files
// they point at stay as they were, a log or counter that is a link is
// refused before any board is touched.
TEST(StationSafety, PlantedLinksAreNeverFollowed) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work);
  WriteText(work / "victim", "precious\n");
  // The side file's name an older qvtool used beside the counter.
  fs::create_symlink(work / "victim", work / "serial.txt.new");
  const std::vector<std::string> write = {"eeprom", "write", "t.bin", "--serial", "SN{n}", "--counter",
                                          "serial.txt", "--log", "log.csv", "--no-backup"};
  Outcome run = Tool(work, world, write);
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_EQ("precious\n", ReadText(work / "victim"));
  EXPECT_EQ("2\n", ReadText(work / "serial.txt"));

  // Wine 8 opens a Unix link as the file it points at (no reparse point):
  // there, what refuses the link is this build's own check on POSIX only.
  if (UnderWine()) return;
  struct Case {
    const char *name;  // what the link stands for
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"log.csv", {"eeprom", "write", "t.bin", "--serial", "SN{n}", "--counter", "serial.txt", "--log", "log.csv",
                   "--no-backup"}},
      {"serial.txt", {"eeprom", "write", "t.bin", "--serial", "SN{n}", "--counter", "serial.txt", "--no-backup"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fs::rename(work / c.name, work / "kept");
    fs::create_symlink(work / "victim", work / c.name);
    fs::remove(work / "trace.log");
    run = Tool(work, world, c.args);
    EXPECT_NE(0, run.status) << run.out;
    EXPECT_NE(std::string::npos, run.err.find(std::string(c.name) + ": a symbolic link: refused")) << run.err;
    EXPECT_EQ("precious\n", ReadText(work / "victim"));
    EXPECT_EQ(0, Count(ReadText(work / "trace.log"), kDataWrite)) << "a board was touched";
    fs::remove(work / c.name);
    fs::rename(work / "kept", work / c.name);
  }
}

// A cell a spreadsheet would run as a formula is written with a leading
// '\'', and qvtool's own reading of the log takes it back: the serial a part
// holds is still known as given out here.
TEST(StationSafety, FormulaCellsAreDisarmedAndReadBack) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = work / "world.toml";
  WriteText(world, "trace = \"trace.log\"\n[[device]]\nname = \"=2+5\"\nchip_id = 18\nchip_config = 0x10\n"
                   "[device.eeprom]\nsize = 256\nfile = \"eeprom0.bin\"\n");
  const std::vector<std::string> args = {"--json", "eeprom", "write", "t.bin", "--device", "=2+5", "--serial",
                                         "@SN{n:03}", "--log", "log.csv", "--counter", "serial.txt", "--no-backup"};
  Outcome run = Tool(work, world, args);
  ASSERT_EQ(0, run.status) << run.out << run.err;
  const std::string log = ReadText(work / "log.csv");
  EXPECT_NE(std::string::npos, log.find(",'=2+5,'@SN001,reserved,")) << log;
  EXPECT_NE(std::string::npos, log.find(",'@SN{n:03}\n")) << log;
  EXPECT_EQ(std::string::npos, log.find(",=")) << log;
  EXPECT_EQ(std::string::npos, log.find(",@")) << log;
  run = Tool(work, world, args);
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("\"serial\":\"@SN001\",\"adopted\":true")) << run.out;
  EXPECT_EQ("2\n", ReadText(work / "serial.txt"));
}

// A device name carrying terminal controls is shown with them as \xNN, in
// results and errors alike; JSON escapes them its own way.
TEST(StationSafety, TerminalControlsInNamesAreShownNotObeyed) {
  const fs::path work = Work();
  const fs::path world = work / "world.toml";
  WriteText(world, "[[device]]\nname = \"ok\\u001b[8m\\u001b]0;owned\\u0007 \\u009b31m\"\nchip_id = 18\n"
                   "chip_config = 0x10\n");
  const Outcome text = Tool(work, world, {"list"});
  ASSERT_EQ(0, text.status) << text.out << text.err;
  EXPECT_NE(std::string::npos, text.out.find("ok\\x1b[8m\\x1b]0;owned\\x07 ")) << text.out;
  // The stand-in passes the C1 character through; Windows' code page makes it '?' before it is shown.
  if (!UnderWine()) {
    EXPECT_NE(std::string::npos, text.out.find("\\x9b31m")) << text.out;
  }
  const Outcome json = Tool(work, world, {"--json", "list"});
  EXPECT_NE(std::string::npos, json.out.find("ok\\u001b[8m")) << json.out;
  const Outcome missing = Tool(work, world, {"list", "--device", "x\x1b[2J"});
  EXPECT_NE(std::string::npos, missing.err.find("x\\x1b[2J")) << missing.err;
  for (const Outcome *o : {&text, &json, &missing}) {
    const std::string all = o->out + o->err;
    EXPECT_EQ(std::string::npos, all.find('\x1b'));
    EXPECT_EQ(std::string::npos, all.find('\x07'));
    EXPECT_EQ(std::string::npos, all.find("\xc2\x9b"));
  }
}

// The ledger's rows come from every station: exported to standard output
// they show no terminal control, and no cell runs as a formula; a file of
// them (-o) keeps every byte.
TEST(StationSafety, TheExportShowsNoControlsAndRunsNoFormulas) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = work / "world.toml";
  WriteText(world, "trace = \"trace.log\"\n[[device]]\nname = \"=1+1\\u001b[8m\"\nchip_id = 18\nchip_config = 0x10\n"
                   "[device.eeprom]\nsize = 256\nfile = \"eeprom0.bin\"\n");
  const std::string ledger = "Driver=SQLite3;Database=" + (work / "l.db").string();
  const Outcome write = Tool(work, world, {"eeprom", "write", "t.bin", "--device", "=1+1", "--serial", "SN{n}",
                                           "--ledger", ledger, "--no-backup"});
  ASSERT_EQ(0, write.status) << write.out << write.err;
  const Outcome shown = Tool(work, world, {"ledger", "export", "--ledger", ledger});
  ASSERT_EQ(0, shown.status) << shown.err;
  EXPECT_NE(std::string::npos, shown.out.find(",'=1+1\\x1b[8m,SN1,ok,")) << shown.out;
  EXPECT_EQ(std::string::npos, shown.out.find('\x1b'));
  const Outcome file = Tool(work, world, {"ledger", "export", "--ledger", ledger, "-o", "rows.csv"});
  ASSERT_EQ(0, file.status) << file.err;
  EXPECT_NE(std::string::npos, ReadText(work / "rows.csv").find(",'=1+1\x1b[8m,SN1,ok,"));
  if (!UnderWine()) {
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(work / "rows.csv").permissions() & fs::perms::mask);
  }
}

// A file larger than an image can be is refused by its size, before it is
// read (a sparse file here: no disk, and no memory, spent on it).
TEST(StationSafety, AnInputLargerThanAnImageIsRefusedUnread) {
  const fs::path work = Work();
  const fs::path world = World(work, 0);
  struct Case {
    const char *file;
    uintmax_t size;
    const char *said;
  };
  const Case cases[] = {
      {"big.toml", uintmax_t(64) << 20, "big.toml: 67108864 bytes; a decoded image is at most 1048576"},
      {"big.bin", 257, "big.bin: 257 bytes; a raw image has 256"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    WriteText(work / c.file, "");
    fs::resize_file(work / c.file, c.size);
    const Outcome run = Tool(work, world, {"image", "check", c.file});
    EXPECT_EQ(2, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.said)) << run.err;
  }
}

// A log that cannot take a whole row (a full disk, here a file size limit)
// is left as it was: the board fails before it is written, and the next
// run's rows are whole.
TEST(StationSafety, ALogRowIsAppendedWholeOrNotAtAll) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work);
  // Years of rows before: the largest file the run writes to by far.
  std::string old;
  for (int n = 1; old.size() < (size_t(4) << 20); ++n) {
    old += "2026-01-01T00:00:00Z,USB 6250 Video,OLD" + std::to_string(n) +
           ",ok,00ff,\\\\?\\usb#vid_0000&pid_6250#qvsim&0&0#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global,"
           "OLD{n}\n";
  }
  WriteText(work / "log.csv", old);
  const std::vector<std::string> args = {"eeprom", "write", "t.bin", "--serial", "SN{n}", "--counter",
                                         "serial.txt", "--log", "log.csv", "--no-backup"};
  const Outcome full = ToolWithFileLimit(work, world, args, old.size() + 40, "full");
  EXPECT_NE(0, full.status) << full.out << full.err;
  EXPECT_NE(std::string::npos, full.out.find("failed: log.csv: ")) << full.out << full.err;
  EXPECT_NE(std::string::npos, full.out.find("the row was not written")) << full.out;
  EXPECT_EQ(old.size(), fs::file_size(work / "log.csv")) << "a row cut short was left";
  EXPECT_EQ(0, Count(ReadText(work / "trace.log"), kDataWrite)) << "a board without its reservation was written";

  fs::remove(work / "trace.log");
  const Outcome next = Tool(work, world, args);
  ASSERT_EQ(0, next.status) << next.out << next.err;
  const std::string log = ReadText(work / "log.csv");
  ExpectWholeRows(log);
  EXPECT_EQ(old, log.substr(0, old.size()));
  EXPECT_EQ(1, Count(log.substr(old.size()), ",reserved,")) << log.substr(old.size());
  EXPECT_EQ(1, Count(log.substr(old.size()), ",ok,")) << log.substr(old.size());
}

// The simulated board's library never ends the program that loads it: with
// a world it cannot load, enumerating fails, qvtool says it finds no board
// (status 3) and the reason is said once.
TEST(StationSafety, ABadWorldFailsTheEnumerationNotTheProgram) {
  // Under Wine the runner registers the world before the program starts and
  // refuses a bad one itself: the library never meets it there.
  if (UnderWine()) GTEST_SKIP() << "the runner refuses a bad world before the program starts";
  const fs::path work = Work();
  WriteText(work / "world.toml", "trace = \"missing/trace.log\"\n[[device]]\nname = \"USB 6250 Video\"\n");
  const Outcome run = Tool(work, work / "world.toml", {"list"});
  EXPECT_EQ(3, run.status) << run.out << run.err;
  EXPECT_EQ(1, Count(run.err, "trace: cannot open")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("qvtool: no device")) << run.err;
}

}  // namespace
