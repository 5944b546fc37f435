// The station's files against another local user: no new file opened over
// one that exists or through a link, a log, counter or lock that is a link
// refused, modes by what a file holds; a log row whole or not at all; CSV
// cells no spreadsheet runs; text shown without terminal controls; the
// ledger's password only from where no other user reads it.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backup_and_log.h"
#include "command_line.h"
#include "csv_cells.h"
#include "ledger_secret.h"
#include "os_files.h"
#include "serial_counter.h"
#include "shown_text.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a fresh directory of its own that holds one file, "victim". Tests aim links
// at that file and then read it back: if its text is still "precious", nothing was written through
// the link.
class FileSafety : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "/qvtool-safety-XXXXXX";
    // mkdtemp puts the name it made into the buffer it is given, so it needs a writable string,
    // and dir_ is set only after it succeeds.
    ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
    dir_ = pattern;
    // A fixed mask keeps the mode checks independent of the shell that runs the tests: 0640 passes
    // 022 unchanged, while a mask of 077 would turn it into 0600. The old mask is kept for
    // TearDown.
    umask_ = umask(022);
    Write("victim", "precious\n");
  }
  void TearDown() override {
    umask(umask_);
    fs::remove_all(dir_);
  }
  std::string At(const std::string &name) const { return dir_ + "/" + name; }
  // This opens through links and truncates what is there. A file that exists keeps its mode, so
  // tests that care about the mode call chmod afterwards.
  void Write(const std::string &name, const std::string &text) const {
    std::ofstream(At(name), std::ios::binary) << text;
  }
  std::string Read(const std::string &name) const {
    std::ifstream in(At(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // lstat looks at the name itself, so a link shows its own mode and not its target's. A missing
  // file gives 0, which matches none of the modes the tests expect.
  unsigned Mode(const std::string &name) const {
    struct stat st = {};
    return lstat(At(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  LogRow Row(const std::string &device, const std::string &serial) const {
    LogRow row;
    // This is 2023-11-14T22:13:20Z, the same time the torn rows further down are written with.
    row.when = 1700000000;
    row.device = device;
    row.serial = serial;
    row.result = "ok";
    row.sha256 = "00ff";
    row.path = "usb-1";
    row.pattern = "SN{n}";
    return row;
  }

  std::string dir_;
  // gtest runs TearDown even when SetUp stops at its ASSERT, so the mask needs a usable value from
  // the start.
  mode_t umask_ = 022;
};

TEST_F(FileSafety, NewFilesAreNeverMadeOverAFileOrThroughALink) {
  fs::create_symlink(At("victim"), At("to-victim"));
  // A link to nothing is a case of its own: a plain creating open would follow it and make
  // "nowhere", which the last check of this test looks for.
  fs::create_symlink(At("nowhere"), At("dangling"));
  for (const char *name : {"victim", "to-victim", "dangling"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(WriteNewFileSynced(At(name), "attack\n", kModeShared, &error));
    EXPECT_NE(std::string::npos, error.find(At(name))) << error;
  }
  EXPECT_EQ("precious\n", Read("victim"));
  EXPECT_FALSE(fs::exists(At("nowhere")));
}

TEST_F(FileSafety, AReplacedFileHasItsModeAndNoSideFileNamedInAdvance) {
  // The set drops duplicates, so 100 entries means that no two tags were alike. The length and the
  // alphabet are checked on the tag that sorts first.
  std::set<std::string> tags;
  for (int i = 0; i < 100; ++i) tags.insert(RandomTag());
  EXPECT_EQ(100u, tags.size());
  EXPECT_EQ(16u, tags.begin()->size());
  EXPECT_EQ(std::string::npos, tags.begin()->find_first_not_of("0123456789abcdef"));
  // A link where the file goes is replaced, not written through.
  fs::create_symlink(At("victim"), At("out.csv"));
  std::string error;
  ASSERT_TRUE(ReplaceFileDurably(At("out.csv"), "a,b\n", kModeShared, &error)) << error;
  EXPECT_EQ("precious\n", Read("victim"));
  EXPECT_EQ("a,b\n", Read("out.csv"));
  // Since Mode does not follow links, this is the mode of the new file that took the link's place.
  EXPECT_EQ(0640u, Mode("out.csv"));
  // Only "victim" and "out.csv" may be left; a side file that was not renamed or removed would
  // make three.
  EXPECT_EQ(2, std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
}

TEST_F(FileSafety, TheLogIsRefusedWhenItIsALinkOrNoPlainFile) {
  fs::create_symlink(At("victim"), At("link.csv"));
  fs::create_hard_link(At("victim"), At("hard.csv"));
  // Opening a fifo for writing normally waits for a reader, and none ever comes here, so a check
  // that opened it that way would hang the test.
  ASSERT_EQ(0, mkfifo(At("fifo.csv").c_str(), 0600));
  fs::create_directory(At("folder.csv"));
  const struct {
    const char *name, *said;
  } kCases[] = {
      {"link.csv", "a symbolic link: refused"},
      {"hard.csv", "the file has other names (hard links): refused"},
      {"fifo.csv", "not a plain file"},
      {"folder.csv", ""},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(CheckLogWritable(At(c.name), &error));
    // The message must hold the path, a colon and the reason. The folder's reason is empty in the
    // table, so for it only the path and the colon are required.
    EXPECT_NE(std::string::npos, error.find(At(c.name) + ": " + c.said)) << error;
    error.clear();
    EXPECT_FALSE(AppendLogLine(At(c.name), Row("dev", "SN1"), &error));
    std::vector<std::vector<std::string>> rows;
    if (std::string(c.name) == "link.csv") {
      EXPECT_FALSE(ReadLogRows(At(c.name), &rows, &error));
    }
  }
  // This covers the hard link too: "hard.csv" and "victim" are one file, so a row appended to
  // either would show here.
  EXPECT_EQ("precious\n", Read("victim"));
  std::string error;
  // The counterpart to the refusals: a name not yet in use is accepted and the log is made with
  // mode 0640.
  ASSERT_TRUE(AppendLogLine(At("new.csv"), Row("dev", "SN1"), &error)) << error;
  EXPECT_EQ(0640u, Mode("new.csv"));
}

TEST_F(FileSafety, TheCounterAndItsLockRefuseLinksAndTheLockIsPrivate) {
  // A new lock, and one an older qvtool left open to all.
  Write("old.txt.lock", "");
  // The lock file exists already, so a mode given at creation would not change it; Acquire has to
  // narrow 0644 to 0600 itself.
  chmod(At("old.txt.lock").c_str(), 0644);
  for (const char *counter : {"new.txt", "old.txt"}) {
    CounterLock lock(At(counter));
    std::string error;
    ASSERT_TRUE(lock.Acquire(&error)) << error;
    EXPECT_EQ(0600u, Mode(std::string(counter) + ".lock")) << counter;
    // Neither counter file exists yet, so this write also creates it. The counter gets 0640, while
    // its lock beside it stays at 0600.
    ASSERT_TRUE(lock.WriteNext(7, &error)) << error;
    EXPECT_EQ(0640u, Mode(counter));
  }
  fs::create_symlink(At("victim"), At("linked.txt.lock"));
  std::string error;
  EXPECT_FALSE(CounterLock(At("linked.txt")).Acquire(&error));
  EXPECT_NE(std::string::npos, error.find("linked.txt.lock: a symbolic link: refused")) << error;

  fs::create_symlink(At("victim"), At("counter.txt"));
  // The lock's name, "counter.txt.lock", is no link, so Acquire succeeds and the refusals below
  // can come only from the counter itself.
  CounterLock lock(At("counter.txt"));
  ASSERT_TRUE(lock.Acquire(&error)) << error;
  uint64_t next = 0;
  error.clear();
  EXPECT_FALSE(lock.ReadNext(&next, &error));
  EXPECT_NE(std::string::npos, error.find("counter.txt: a symbolic link: refused")) << error;
  error.clear();
  EXPECT_FALSE(lock.WriteNext(9, &error));
  EXPECT_NE(std::string::npos, error.find("counter.txt: a symbolic link: refused")) << error;
  EXPECT_EQ("precious\n", Read("victim"));
  // A write that renamed a new file over the name would spare the victim but lose the link. The
  // link must still be there, unlike in ReplaceFileDurably, which replaces it.
  EXPECT_TRUE(fs::is_symlink(At("counter.txt")));
}

TEST_F(FileSafety, ALogRowCutShortIsTakenBackAndATornTailIsKeptApart) {
  std::string error;
  ASSERT_TRUE(AppendLogLine(At("log.csv"), Row("dev", "SN1"), &error)) << error;
  const std::string before = Read("log.csv");
  // The size limit and the ignored signal belong to a whole process, so they are set in a child
  // and the test process keeps its own.
  const pid_t child = fork();
  if (child == 0) {
    // By default SIGXFSZ ends the process at the limit. Ignored, it lets the write fail with
    // EFBIG, whose text is the "File too large" looked for below.
    signal(SIGXFSZ, SIG_IGN);
    // There is room for 10 bytes more, but the timestamp alone takes 20, so the row can be written
    // in part at most and that part has to be taken back.
    const rlimit fsize = {before.size() + 10, before.size() + 10};
    setrlimit(RLIMIT_FSIZE, &fsize);
    std::string why;
    const bool appended = AppendLogLine(At("log.csv"), Row("dev", "SN2"), &why);
    // _exit leaves without running the exit handlers and buffers copied from the parent; the exit
    // status is the child's whole answer.
    _exit(!appended && why.find("File too large; the row was not written") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the append failed as it should";
  EXPECT_EQ(before, Read("log.csv"));

  // A tail some crash left without its line end, inside a quoted field or
  // not: it stays a row of its own, and the next row stays whole.
  for (const std::string torn : {"2023-11-14T22:13:20Z,\"dev,i", "2023-11-14T22:13:20Z,dev,SN"}) {
    SCOPED_TRACE(torn);
    Write("log.csv", before + torn);
    ASSERT_TRUE(AppendLogLine(At("log.csv"), Row("dev", "SN3"), &error)) << error;
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(ReadLogRows(At("log.csv"), &rows, &error)) << error;
    // SN1, the torn tail and SN3. Were the open quote not ended, it would swallow the next row and
    // the count would be 2.
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ("SN1", rows[0][2]);
    // The quoted tail has two fields, as its comma lies inside the quote, and the other has three:
    // 2 + 1 and 3 + 0 both give 3.
    EXPECT_EQ(3u, rows[1].size() + (torn.find('"') != std::string::npos ? 1 : 0));
    EXPECT_EQ(7u, rows[2].size());
    EXPECT_EQ("SN3", rows[2][2]);
  }
}

// A cell that starts with =, +, -, @, tab or carriage return gets a single quote in front. A value
// like '=x gets one as well, or reading would take its own quote for the added one; 'x needs none,
// since no such character follows its quote.
TEST_F(FileSafety, CsvCellsAreNoFormulasAndComeBackAsGiven) {
  const struct {
    const char *value, *cell;
  } kCases[] = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "'+1"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"'=x", "''=x"},  // a quote of its own stays the value's
      {"'x", "'x"},
      {"a=b", "a=b"},
      {"", ""},
      {"x,y", "\"x,y\""},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.cell, CsvField(c.value));
    std::string error;
    // All the values go into one log that is read back at the end, so a carriage return or comma
    // that split a row or shifted a cell would show in the count or the fields.
    ASSERT_TRUE(AppendLogLine(At("log.csv"), Row(c.value, c.value), &error)) << error;
  }
  std::vector<std::vector<std::string>> rows;
  std::string error;
  ASSERT_TRUE(ReadLogRows(At("log.csv"), &rows, &error)) << error;
  ASSERT_EQ(sizeof kCases / sizeof kCases[0], rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(kCases[i].value, rows[i][1]);
    EXPECT_EQ(kCases[i].value, rows[i][2]);
  }
}

TEST(ShownText, ControlCharactersAreShownAsCodes) {
  // The text is a std::string with its length given where needed, so the NUL case is not cut at
  // its second byte. Literals such as "\x9b" "31m" are split because a hex escape would otherwise
  // take in the digits after it.
  const struct {
    std::string text, shown;
  } kCases[] = {
      {"USB\x1b[8m: ok", "USB\\x1b[8m: ok"},
      {"a\tb\nc\r", "a\\x09b\\x0ac\\x0d"},
      {std::string("n\0l", 3), "n\\x00l"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b" "31m", "csi\\x9b31m"},  // C1 in UTF-8
      {"csi\x9b" "31m", "csi\\x9b31m"},      // C1 as an 8-bit byte
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"cut\xe2\x82", "cut\xe2\\x82"},
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},
  };
  for (const auto &c : kCases) EXPECT_EQ(c.shown, ShownText(c.text)) << c.shown;
}

TEST_F(FileSafety, AFileTooLargeIsRefusedBeforeItIsRead) {
  Write("huge.toml", "");
  // 3 GiB against a cap of 1 MiB. The size also lies beyond a signed 32-bit number, so the
  // reported size must come through in 64 bits.
  fs::resize_file(At("huge.toml"), uintmax_t(3) << 30);  // sparse: no disk
  std::string out, error;
  uint64_t size = 0;
  EXPECT_EQ(ReadResult::TooLarge, ReadFileCapped(At("huge.toml"), 1 << 20, false, &out, &size, &error));
  EXPECT_EQ(uint64_t(3) << 30, size);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(ReadResult::Missing, ReadFileCapped(At("none"), 10, false, &out, &size, &error));
}

// The password: never from an argument; from the file the variable names
// only when no one else can read it.
TEST_F(FileSafety, TheLedgerPasswordComesOnlyFromWhereNoOneElseReadsIt) {
  const auto parse = [](const std::vector<std::string> &args, CommandLine *cl) {
    std::vector<const char *> argv = {"qvtool"};
    for (const std::string &a : args) argv.push_back(a.c_str());
    std::string text;
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), cl, &text) == Parsed::Run;
  };
  CommandLine argued;
  // The parser accepts the argument; the refusal comes later, from ApplyLedgerSecret. Its message
  // has to name the variable to use instead and must not repeat the password.
  ASSERT_TRUE(parse({"ledger", "audit", "--ledger", "DSN=line;pwd={Sesame}"}, &argued));
  std::string connection = "DSN=line;pwd={Sesame}", error;
  EXPECT_FALSE(ApplyLedgerSecret(argued, &connection, &error));
  EXPECT_NE(std::string::npos, error.find("QVTOOL_LEDGER_PASSWORD_FILE")) << error;
  EXPECT_EQ(std::string::npos, error.find("Sesame")) << error;

  CommandLine plain;
  ASSERT_TRUE(parse({"ledger", "audit"}, &plain));
  // Only the first line counts, without its line end. The braces keep a semicolon inside the
  // password, and a closing brace is doubled, so pa;s}s becomes {pa;s}}s}. A connection that
  // already ends in a semicolon gets no second one.
  const struct {
    const char *text;
    unsigned mode;
    const char *connection;
    bool ok;
    const char *result;  // the connection made, or what the refusal says
  } kCases[] = {
      {"pa;s}s\nsecond line\n", 0600, "DSN=line", true, "DSN=line;PWD={pa;s}}s}"},
      {"pass\r\n", 0400, "DSN=line;", true, "DSN=line;PWD={pass}"},
      {"pass\n", 0640, "DSN=line", false, "can be read by others (mode 0640): chmod 600 it"},
      {"pass\n", 0604, "DSN=line", false, "can be read by others (mode 0604)"},
      {"\n", 0600, "DSN=line", false, "the password file's first line is empty"},
      {"pass\n", 0600, "DSN=line;PWD=x", false, "gives a password already"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.result);
    Write("pass", c.text);
    // chmod is not subject to the umask, so the file gets exactly the mode in the table.
    chmod(At("pass").c_str(), c.mode);
    setenv(kPasswordFileVariable, At("pass").c_str(), 1);
    connection = c.connection;
    error.clear();
    EXPECT_EQ(c.ok, ApplyLedgerSecret(plain, &connection, &error)) << error;
    if (c.ok) {
      EXPECT_EQ(c.result, connection);
    } else {
      EXPECT_NE(std::string::npos, error.find(c.result)) << error;
    }
  }
  fs::create_directory(At("folder"));
  // With 0700 nobody else can read the folder, so the refusal must be about its type and not its
  // mode.
  chmod(At("folder").c_str(), 0700);
  setenv(kPasswordFileVariable, At("folder").c_str(), 1);
  connection = "DSN=line";
  EXPECT_FALSE(ApplyLedgerSecret(plain, &connection, &error));
  EXPECT_NE(std::string::npos, error.find("not a plain file")) << error;
  // The environment belongs to the whole process and would carry over into tests that run later.
  unsetenv(kPasswordFileVariable);
}

}  // namespace
