// The station's own files: the counter's lock, the counter file's contents,
// serial patterns at their limits, and backups that never overwrite.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "backup_and_log.h"
#include "os_files.h"
#include "serial_counter.h"

namespace fs = std::filesystem;

namespace {

// Clears the path and its ".lock" neighbour, so that nothing left in the temp folder by an earlier
// run decides a result. remove_all takes folders as well as files and accepts a missing path. The
// path is returned without being created.
std::string Fresh(const std::string &name) {
  const std::string path = testing::TempDir() + "/qvtool-station-" + name;
  fs::remove_all(path);
  fs::remove_all(path + ".lock");
  return path;
}

std::string ReadText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(StationFiles, TheLockIsExclusiveAndDiesWithItsProcess) {
  const std::string path = Fresh("lock");
  std::string error;
  bool busy = false;
  {
    // Both objects live in one process, so the second refusal shows that the lock belongs to the
    // object holding it and not to the process as a whole.
    FileLock first, second;
    ASSERT_TRUE(first.TryLock(path, &busy, &error)) << error;
    EXPECT_FALSE(second.TryLock(path, &busy, &error));
    EXPECT_TRUE(busy);
    first.Unlock();
    EXPECT_TRUE(second.TryLock(path, &busy, &error)) << error;
  }
  // A station killed while holding the lock leaves nothing that stops the next.
  const pid_t child = fork();
  // The child leaves through _exit, which skips the test framework's own shutdown in the forked
  // copy. Either _exit code counts as a normal exit, so the WIFSIGNALED check fails if the lock
  // was not taken.
  if (child == 0) {
    FileLock held;
    bool childBusy = false;
    std::string childError;
    if (!held.TryLock(path, &childBusy, &childError)) _exit(1);
    // SIGKILL cannot be caught, so the destructor of held never runs and the release has to come
    // from the system.
    kill(getpid(), SIGKILL);
    _exit(2);
  }
  int status = 0;
  // Waiting first makes sure the child is gone before the lock is tried again.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  FileLock after;
  EXPECT_TRUE(after.TryLock(path, &busy, &error)) << error;
}

TEST(StationFiles, ALeftoverLockFolderDoesNotStopTheCounter) {
  const std::string path = Fresh("counter-folder.txt");
  fs::create_directory(path + ".lock");  // what an older qvtool left when killed
  CounterLock lock(path);
  std::string error;
  EXPECT_TRUE(lock.Acquire(&error)) << error;
}

TEST(StationFiles, CounterFileContents) {
  struct Case {
    const char *text;
    bool ok;
    uint64_t next;
  };
  // An empty file is refused, unlike a missing one, which reads as 1. The largest accepted text is
  // 2^64 - 1; one more is refused instead of wrapping to 0.
  const Case cases[] = {
      {"7\n", true, 7},
      {"7\r\n", true, 7},
      {"7", true, 7},
      {"18446744073709551615\n", true, UINT64_MAX},  // the largest stays readable
      {" 7\n", false, 0},
      {"7 \n", false, 0},  // a blank on either side, refused alike
      {"7\n\n", false, 0},
      {"", false, 0},
      {"0\n", false, 0},
      {"18446744073709551616\n", false, 0},
      {"x12\n", false, 0},
  };
  const std::string path = Fresh("counter.txt");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // ReadNext looks. Binary mode keeps "\r\n" as written.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    CounterLock lock(path);
    std::string error;
    // Acquire has to succeed for the bad texts too; the contents are judged only by ReadNext.
    ASSERT_TRUE(lock.Acquire(&error)) << error;
    uint64_t next = 0;
    EXPECT_EQ(c.ok, lock.ReadNext(&next, &error)) << error;
    if (c.ok) {
      EXPECT_EQ(c.next, next);
    }
  }
}

TEST(StationFiles, CounterWritesThatMustNotHappen) {
  const std::string path = Fresh("counter-write.txt");
  {
    CounterLock lock(path);
    std::string error;
    ASSERT_TRUE(lock.Acquire(&error)) << error;
    ASSERT_TRUE(lock.WriteNext(UINT64_MAX, &error)) << error;
    uint64_t next = 0;
    ASSERT_TRUE(lock.ReadNext(&next, &error)) << error;
    EXPECT_EQ(UINT64_MAX, next);
    // Past the largest number the counter does not wrap to 0.
    EXPECT_FALSE(lock.WriteNext(next + 1, &error));
    EXPECT_EQ("18446744073709551615\n", ReadText(path));
  }
  // A read-only counter is refused, not replaced.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "9\n";
  ASSERT_EQ(0, chmod(path.c_str(), 0444));
  CounterLock lock(path);
  std::string error;
  ASSERT_TRUE(lock.Acquire(&error)) << error;
  EXPECT_FALSE(lock.WriteNext(10, &error));
  EXPECT_NE(std::string::npos, error.find("read-only")) << error;
  EXPECT_EQ("9\n", ReadText(path));
  // Renaming a new file over the path needs write permission on the folder, not on the file, so
  // mode 0444 alone would not prevent a replacement.
  EXPECT_FALSE(fs::exists(path + ".new"));
  chmod(path.c_str(), 0644);
}

TEST(StationFiles, SerialPatternLimits) {
  std::tm date = {};
  struct Case {
    std::string pattern;
    bool ok;
    std::string serial;
  };
  // The width is the total number of digits: {n:032} with 7 gives 31 zeros and the 7. 64 is the
  // widest accepted, and control characters, DEL included, are refused.
  const Case cases[] = {
      {"{n:032}", true, std::string(31, '0') + "7"},
      {"{n:064}", true, std::string(63, '0') + "7"},
      {"{n:065}", false, ""},
      {"{n:099}", false, ""},
      {"SN\n{n}", false, ""},
      {"SN\t{n}", false, ""},
      {std::string("SN\x7f{n}"), false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern);
    std::string out, error;
    EXPECT_EQ(c.ok, ExpandSerialPattern(c.pattern, 7, date, &out, &error)) << error;
    if (c.ok) {
      EXPECT_EQ(c.serial, out);
    }
  }
}

TEST(StationFiles, BackupsNeverShareANameOrLeaveAPartialFile) {
  const std::string dir = Fresh("backups");
  std::tm now = {};
  // tm_year counts from 1900 and tm_mon stays 0, so this is 17 January 2026. Both backups get the
  // same moment, so a name built from the time alone would collide.
  now.tm_year = 126;
  now.tm_mday = 17;
  const uint8_t first[4] = {1, 2, 3, 4};
  const uint8_t second[4] = {5, 6, 7, 8};
  std::string error;
  const std::string a = SaveBackup(dir, now, first, sizeof first, &error);
  const std::string b = SaveBackup(dir, now, second, sizeof second, &error);
  ASSERT_FALSE(a.empty()) << error;
  ASSERT_FALSE(b.empty()) << error;
  EXPECT_NE(a, b);
  EXPECT_EQ(std::string("\x01\x02\x03\x04", 4), ReadText(a));
  EXPECT_EQ(std::string("\x05\x06\x07\x08", 4), ReadText(b));
  // Nothing else in the folder: no temporary file stays behind.
  int files = 0;
  for (const auto &entry : fs::directory_iterator(dir)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(2, files);
}

}  // namespace
