// The log a row at a time, and files read with a bound.
#include "os_files.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "os_files_detail.h"

namespace {

// Another process appends a row in well under a millisecond.
constexpr auto kAppendWait = std::chrono::seconds(10);
// Both locks are asked for without waiting, since a waiting call has no time limit; the loops
// below ask again at this interval, so about 2000 times at most before kAppendWait is over.
constexpr auto kAppendPoll = std::chrono::milliseconds(5);

// The 10 s is plain text here and has to change together with kAppendWait.
std::string LockedTooLong(const std::string &path) {
  return path + ": locked by another process for 10 s; the row was not written";
}

// How much of a log's end is read to find how its last line ends.
constexpr size_t kTailRead = 65536;

// What goes before a row after end, the log's last bytes: nothing after a
// line end; else a line end, so that the line a crash cut short stays a row
// of its own, and first a '"' when that line stopped inside a quoted field
// (it would take the next row into it).
std::string Separator(const std::string &end) {
  if (end.empty() || end.back() == '\n') return std::string();
  const size_t lineEnd = end.find_last_of('\n');
  const std::string cut = lineEnd == std::string::npos ? end : end.substr(lineEnd + 1);
  // An odd count means the line stopped inside a quoted field: 7,"A1","no ans has three quotes and
  // gets a quote and a line end, 7,"A1",no has two and gets the line end alone. A quote doubled
  // inside a field adds two, so it does not upset the count.
  size_t quotes = 0;
  for (char c : cut) quotes += c == '"';
  return quotes % 2 != 0 ? "\"\n" : "\n";
}

}  // namespace

#ifdef _WIN32

namespace {

// Locked where no byte will ever be: appends by others are not stopped by
// the lock itself, only by their own wait for it.
constexpr DWORD kLockHigh = 0x7FFFFFFF;

bool OpenLog(const std::string &path, HANDLE *h, std::string *error) {
  // Opened if it is there, else made. When another process makes the file between the two calls,
  // CREATE_NEW fails with ERROR_FILE_EXISTS and the second round opens that file. The share mode
  // leaves out deleting, so nobody can remove or rename the log while it is open here.
  for (int tries = 0; tries < 2; ++tries) {
    *h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (*h != INVALID_HANDLE_VALUE) break;
    if (GetLastError() != ERROR_FILE_NOT_FOUND) break;
    *h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (*h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (*h == INVALID_HANDLE_VALUE) {
    *error = path + ": " + SystemMessage(GetLastError());
    return false;
  }
  // Checked on the open handle, not on the path, so that the file checked is the one written. The
  // first open does not follow a reparse point, so a link is seen here as a link.
  if (PlainFileOrSay(*h, path, true, error)) return true;
  CloseHandle(*h);
  return false;
}

bool WriteAll(HANDLE h, const std::string &text) {
  DWORD written = 0;
  return WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

}  // namespace

bool AppendWhole(const std::string &path, const std::string &text, unsigned, std::string *error) {
  HANDLE h = INVALID_HANDLE_VALUE;
  if (!OpenLog(path, &h, error)) return false;
  OVERLAPPED at = {};
  // Every appender has to lock this same byte, or the locks do not exclude each other. A Windows
  // lock also stops other handles from reading the bytes it covers, so a range inside the text
  // would shut readers out.
  at.OffsetHigh = kLockHigh;
  const auto deadline = std::chrono::steady_clock::now() + kAppendWait;
  while (!text.empty() && !LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    if (std::chrono::steady_clock::now() > deadline) {
      CloseHandle(h);
      *error = LockedTooLong(path);
      return false;
    }
    std::this_thread::sleep_for(kAppendPoll);
  }
  bool ok = true;
  LARGE_INTEGER size = {};
  // Separator and row go out in one piece, so that taking back a failed write removes both.
  std::string data = text;
  if (!text.empty()) {
    ok = GetFileSizeEx(h, &size);
    if (ok && size.QuadPart > 0) {
      // The tail starts kTailRead before the end, or at 0 in a shorter log: at 100000 bytes it
      // starts at 34464, at 500 bytes it is the whole log.
      LARGE_INTEGER from = size;
      from.QuadPart -= static_cast<LONGLONG>(kTailRead) < size.QuadPart ? static_cast<LONGLONG>(kTailRead)
                                                                         : size.QuadPart;
      std::string end(static_cast<size_t>(size.QuadPart - from.QuadPart), '\0');
      DWORD got = 0;
      ok = SetFilePointerEx(h, from, nullptr, FILE_BEGIN) &&
           ReadFile(h, &end[0], static_cast<DWORD>(end.size()), &got, nullptr) && got == end.size();
      if (ok) data.insert(0, Separator(end));
    }
    const LARGE_INTEGER zero = {};
    ok = ok && SetFilePointerEx(h, zero, nullptr, FILE_END) && WriteAll(h, data);
    if (!ok) {
      // Kept before the calls that take the row back, as they may set a code of their own. A write
      // cut short can fail with no code set, and is then reported as a full disk.
      const DWORD code = GetLastError();
      // Taken back: a row cut short would run into the next one.
      if (SetFilePointerEx(h, size, nullptr, FILE_BEGIN)) SetEndOfFile(h);
      *error = path + ": " + SystemMessage(code == 0 ? ERROR_DISK_FULL : code) + "; the row was not written";
    }
  }
  CloseHandle(h);  // the lock goes with it
  return ok;
}

ReadResult ReadFileCapped(const std::string &path, size_t limit, bool noLinks, std::string *out, uint64_t *size,
                          std::string *error) {
  out->clear();
  *size = 0;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, noLinks ? FILE_FLAG_OPEN_REPARSE_POINT : 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return ReadResult::Missing;
    *error = path + ": " + SystemMessage(code);
    return ReadResult::Failed;
  }
  if (noLinks && !PlainFileOrSay(h, path, false, error)) {
    CloseHandle(h);
    return ReadResult::Failed;
  }
  LARGE_INTEGER known = {};
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &known) &&
      static_cast<uint64_t>(known.QuadPart) > limit) {
    *size = static_cast<uint64_t>(known.QuadPart);
    CloseHandle(h);
    return ReadResult::TooLarge;
  }
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
      const DWORD code = GetLastError();
      // A pipe whose writer has closed it ends with ERROR_BROKEN_PIPE: the end of the data, not a
      // failure.
      if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;
      CloseHandle(h);
      *error = path + ": " + SystemMessage(code);
      return ReadResult::Failed;
    }
    if (got == 0) break;
    // Needed though the size was checked, since the file may have grown or had no known size. With
    // a limit of 100000, a second full chunk would make 131072 and is refused; exactly limit bytes
    // are accepted. *size stays 0, as the full size is not known.
    if (out->size() + got > limit) {
      CloseHandle(h);
      out->clear();
      return ReadResult::TooLarge;
    }
    out->append(chunk, got);
  }
  CloseHandle(h);
  *size = out->size();
  return ReadResult::Ok;
}

#else

namespace {

// On true the caller owns *fd and has to close it; on false nothing is left open. O_APPEND sends
// each write to the current end, so AppendWhole needs no seek. The two rounds settle a race to
// make the file, as on Windows.
bool OpenLog(const std::string &path, unsigned mode, int *fd, std::string *error) {
  for (int tries = 0; tries < 2; ++tries) {
    *fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (*fd >= 0 || errno != ENOENT) break;
    *fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (*fd >= 0 || errno != EEXIST) break;
  }
  if (*fd < 0) {
    *error = OpenFailure(path, errno);
    return false;
  }
  if (PlainFileOrSay(*fd, path, true, error)) return true;
  ::close(*fd);
  return false;
}

// Returns 0 or an errno value. write may take only part of the text, so the loop goes on from
// done; after an error part of the row may be in the file, and AppendWhole cuts it off.
int WriteAll(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

bool AppendWhole(const std::string &path, const std::string &text, unsigned mode, std::string *error) {
  int fd = -1;
  if (!OpenLog(path, mode, &fd, error)) return false;
  if (text.empty()) {
    ::close(fd);
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + kAppendWait;
  // flock binds only those who also ask for it, so plain readers are not held up. A busy lock or a
  // signal (EINTR) means another try; other errors end the wait at once.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
      ::close(fd);
      *error = errno == EWOULDBLOCK ? LockedTooLong(path) : path + ": " + std::strerror(errno);
      return false;
    }
    std::this_thread::sleep_for(kAppendPoll);
  }
  // The size is read under the lock, since the log is cut back to it after a failed write: a size
  // read earlier could cut off a row another process added meanwhile.
  struct stat st = {};
  int code = ::fstat(fd, &st) == 0 ? 0 : errno;
  std::string data = text;
  if (code == 0 && st.st_size > 0) {
    const off_t from = st.st_size > static_cast<off_t>(kTailRead) ? st.st_size - static_cast<off_t>(kTailRead) : 0;
    std::string end(static_cast<size_t>(st.st_size - from), '\0');
    const ssize_t got = ::pread(fd, &end[0], end.size(), from);
    if (got < 0) code = errno;
    else end.resize(static_cast<size_t>(got));
    data.insert(0, Separator(end));
  }
  if (code == 0) code = WriteAll(fd, data);
  // Taken back: a row cut short would run into the next one.
  if (code != 0 && st.st_size >= 0) (void)::ftruncate(fd, st.st_size);
  ::close(fd);  // the lock goes with it
  if (code != 0) {
    *error = path + ": " + std::strerror(code) + "; the row was not written";
    return false;
  }
  return true;
}

ReadResult ReadFileCapped(const std::string &path, size_t limit, bool noLinks, std::string *out, uint64_t *size,
                          std::string *error) {
  out->clear();
  *size = 0;
  // Without O_NONBLOCK, opening a named pipe that has no writer would wait for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (noLinks ? O_NOFOLLOW : 0));
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    *error = OpenFailure(path, errno);
    return ReadResult::Failed;
  }
  struct stat st = {};
  if (::fstat(fd, &st) != 0) {
    *error = path + ": " + std::strerror(errno);
    ::close(fd);
    return ReadResult::Failed;
  }
  if (noLinks && !PlainFileOrSay(fd, path, false, error)) {
    ::close(fd);
    return ReadResult::Failed;
  }
  // Cleared again for what is opened without noLinks: on an empty pipe with a writer, read would
  // otherwise fail with EAGAIN instead of waiting.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit) {
    *size = static_cast<uint64_t>(st.st_size);
    ::close(fd);
    return ReadResult::TooLarge;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = path + ": " + std::strerror(errno);
      ::close(fd);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    if (out->size() + static_cast<size_t>(n) > limit) {
      ::close(fd);
      out->clear();
      return ReadResult::TooLarge;
    }
    out->append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  *size = out->size();
  return ReadResult::Ok;
}

#endif
