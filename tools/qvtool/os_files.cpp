/*
 * Takes an exclusive lock on a file and puts whole files on the disk, once for Windows and once
 * for POSIX behind the same signatures. A replacement goes through the synced write to a side file
 * first and is renamed only after that succeeds, so the target's name never leads to half-written
 * text. Failures return false with the path and the system's reason in error; a lock already held
 * or a name already taken sets its own flag instead and leaves error untouched.
 */
#include "os_files.h"

#include <atomic>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::string SystemMessage(DWORD code) {
  char text[256];
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 code, 0, text, sizeof text, nullptr);
  // When the system has no text for the code, n is 0 and s stays empty, so code 5 would come out
  // as "error 5". System texts usually end in a full stop and a line break, stripped here so the
  // message fits in one line.
  std::string s(text, n);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  return s.empty() ? "error " + std::to_string(code) : s;
}
#endif

}  // namespace

std::string UniqueTempTag() {
  static std::atomic<unsigned> calls{0};
#ifdef _WIN32
  const unsigned long pid = GetCurrentProcessId();
#else
  const unsigned long pid = static_cast<unsigned long>(::getpid());
#endif
  // In process 4120 the first call gives "4120-0" and the next "4120-1"; the atomic counter keeps
  // two threads from drawing the same number.
  return std::to_string(pid) + "-" + std::to_string(calls++);
}

#ifdef _WIN32

bool FileLock::TryLock(const std::string &path, bool *busy, std::string *error) {
  *busy = false;
  // A handle left open by a busy try is used again, so path counts only on the first call or after
  // Unlock.
  if (handle_ == -1) {
    // Sharing lets a second process open the file and get as far as the lock, where it learns that
    // it is busy; without it the open itself would fail as an error.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      *error = path + ": " + SystemMessage(GetLastError());
      return false;
    }
    handle_ = reinterpret_cast<intptr_t>(h);
  }
  // The zeroed OVERLAPPED puts the range at offset 0, one byte long. Windows allows a lock beyond
  // the end of a file, so an empty one will do.
  OVERLAPPED at = {};
  if (LockFileEx(reinterpret_cast<HANDLE>(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                 0, &at)) {
    return true;
  }
  const DWORD code = GetLastError();
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
    *busy = true;
  } else {
    *error = path + ": " + SystemMessage(code);
  }
  return false;
}

void FileLock::Unlock() {
  if (handle_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));  // drops the lock with the handle
  handle_ = -1;
}

bool WriteFileSynced(const std::string &path, const std::string &data, std::string *error) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = path + ": " + SystemMessage(GetLastError());
    return false;
  }
  DWORD written = 0;
  const bool ok = WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
                  written == data.size() && FlushFileBuffers(h);
  // Read before CloseHandle and DeleteFileA, which may replace the last error.
  const DWORD code = GetLastError();
  CloseHandle(h);
  if (!ok) {
    DeleteFileA(path.c_str());
    *error = path + ": " + SystemMessage(code);
    return false;
  }
  return true;
}

bool PublishNewFile(const std::string &temp, const std::string &path, bool *taken, std::string *error) {
  *taken = false;
  // Without MOVEFILE_REPLACE_EXISTING the move fails when path exists, which makes the check and
  // the naming one step.
  if (MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
    *taken = true;
  } else {
    *error = path + ": " + SystemMessage(code);
  }
  return false;
}

bool ReplaceFileDurably(const std::string &path, const std::string &side, const std::string &text,
                        std::string *error) {
  if (!WriteFileSynced(side, text, error)) return false;
  if (!MoveFileExA(side.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD moveCode = GetLastError();
    DeleteFileA(side.c_str());
    *error = path + ": " + SystemMessage(moveCode);
    return false;
  }
  return true;
}

#else

bool FileLock::TryLock(const std::string &path, bool *busy, std::string *error) {
  *busy = false;
  if (handle_ == -1) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      *error = path + ": " + std::strerror(errno);
      return false;
    }
    handle_ = fd;
  }
  if (::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) == 0) return true;
  if (errno == EWOULDBLOCK || errno == EINTR) {
    *busy = true;
  } else {
    *error = path + ": " + std::strerror(errno);
  }
  return false;
}

void FileLock::Unlock() {
  if (handle_ == -1) return;
  ::close(static_cast<int>(handle_));  // drops the lock with the descriptor
  handle_ = -1;
}

bool WriteFileSynced(const std::string &path, const std::string &data, std::string *error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  int code = 0;
  while (code == 0 && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    // A signal before any byte was written is no failure: the same range is tried again. After a
    // short write, say 4 of 10 bytes, the loop goes on at offset 4 with the remaining 6.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) code = errno;
    else if (n == 0) code = EIO;
    else done += static_cast<size_t>(n);
  }
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  // The descriptor is closed even after a failure, but a close error counts only when nothing
  // failed earlier, so the first cause is reported.
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code != 0) {
    ::unlink(path.c_str());
    *error = path + ": " + std::strerror(code);
    return false;
  }
  return true;
}

bool PublishNewFile(const std::string &temp, const std::string &path, bool *taken, std::string *error) {
  *taken = false;
  // link fails with EEXIST rather than replace a file; the temporary name goes only once path
  // names the same data.
  if (::link(temp.c_str(), path.c_str()) == 0) {
    ::unlink(temp.c_str());
    return true;
  }
  if (errno == EEXIST) {
    *taken = true;
  } else {
    *error = path + ": " + std::strerror(errno);
  }
  return false;
}

bool ReplaceFileDurably(const std::string &path, const std::string &side, const std::string &text,
                        std::string *error) {
  if (!WriteFileSynced(side, text, error)) return false;
  if (::rename(side.c_str(), path.c_str()) != 0) {
    const int renameCode = errno;
    ::unlink(side.c_str());
    *error = path + ": " + std::strerror(renameCode);
    return false;
  }
  // The rename itself is on the disk only once its folder is.
  const size_t slash = path.find_last_of('/');
  // "a/b.csv" gives "a", "/b.csv" gives "/", and a bare "b.csv" gives ".".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

#endif
