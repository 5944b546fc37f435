/*
 * Locks files, writes them durably and makes random names, once for Windows and once for POSIX
 * systems behind the same functions. Writing goes in two steps: the data is put in a new file and
 * flushed, then that file is moved to its final name, either replacing what is there or refusing
 * when the name is taken. FileLock keeps its open handle in handle_, where -1 means none, and
 * tries the lock without waiting. Failures come back as false with a message that starts with the
 * path.
 */
#ifdef _WIN32
#define _CRT_RAND_S  // rand_s: the system's random source, before stdlib.h
#endif
#include "os_files.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "os_files_detail.h"

namespace {

// Two lowercase digits a byte, high half first: 0x3f gives "3f".
std::string Hex(const unsigned char *bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// A side file's name beside path: what nobody else can have made.
std::string SideName(const std::string &path) { return path + ".tmp-" + RandomTag(); }

}  // namespace

#ifdef _WIN32

// The system's text without its closing full stop and line break, so that it can end a message of
// ours. A code the system has no text for gives "error " and the number.
std::string SystemMessage(unsigned long code) {
  char text[256];
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 code, 0, text, sizeof text, nullptr);
  std::string s(text, n);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  return s.empty() ? "error " + std::to_string(code) : s;
}

// Eight random bytes as 16 hex digits. Each rand_s call fills four of them, lowest byte first.
std::string RandomTag() {
  unsigned char bytes[8];
  for (size_t i = 0; i < sizeof bytes; i += 4) {
    unsigned int word = 0;
    if (rand_s(&word) != 0) std::abort();  // no name without a random source
    for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
  }
  return Hex(bytes, sizeof bytes);
}

// Asks the open handle, not the path, so the answer holds for the very file in use even if the
// name is changed meanwhile. With oneName a second hard link is refused as well.
bool PlainFileOrSay(void *handle, const std::string &path, bool oneName, std::string *error) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(static_cast<HANDLE>(handle), &info)) {
    *error = path + ": " + SystemMessage(GetLastError());
    return false;
  }
  // Seen only when the file was opened with FILE_FLAG_OPEN_REPARSE_POINT; an ordinary open follows
  // the link and shows its target.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    *error = path + ": a link: refused (it could point anywhere)";
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
             GetFileType(static_cast<HANDLE>(handle)) != FILE_TYPE_DISK) {
    *error = path + ": not a plain file";
  } else if (oneName && info.nNumberOfLinks > 1) {
    *error = path + ": the file has other names (hard links): refused";
  } else {
    return true;
  }
  return false;
}

namespace {

// Security attributes whose access list lets this process's user alone in
// (protected from the folder's inherited entries); false when the system
// cannot say who that is.
class ThisUserOnly {
 public:
  bool Make() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD size = 0;
    // Called with no buffer only to learn the size; the failure is expected, and size stays 0 if
    // even that cannot be told.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.assign(size, 0);
    const bool known = size > 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
    CloseHandle(token);
    if (!known) return false;
    PSID sid = reinterpret_cast<TOKEN_USER *>(user_.data())->User.Sid;
    // The entry's struct already counts the first four bytes of the SID, so this is slightly more
    // than needed, never less.
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
    acl_.assign(aclSize, 0);
    PACL acl = reinterpret_cast<PACL>(acl_.data());
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, sid) ||
        !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE)) {
      return false;
    }
    // Without this flag the folder's inheritable entries could be merged in and let others open
    // the file.
    SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    return true;
  }
  // Points into this object, whose descriptor in turn points into acl_, so the object must stay
  // alive and unmoved until the file is created.
  SECURITY_ATTRIBUTES *get() { return &attributes_; }

 private:
  std::vector<unsigned char> user_, acl_;
  SECURITY_DESCRIPTOR descriptor_ = {};
  SECURITY_ATTRIBUTES attributes_ = {};
};

}  // namespace

// Three outcomes: true is the lock held, false with *busy set is somebody else holding it, false
// without it is a failure told in *error. After a busy answer the handle stays open, so the next
// try goes straight to the lock.
bool FileLock::TryLock(const std::string &path, bool *busy, std::string *error) {
  *busy = false;
  if (handle_ == -1) {
    // A new lock file is this user's alone: whoever could open it could
    // hold it and stop the station.
    ThisUserOnly security;
    if (!security.Make()) {
      *error = path + ": " + SystemMessage(GetLastError());
      return false;
    }
    // Sharing is allowed so that a second process can open the file too and meets the lock itself,
    // which reports busy, not a sharing error.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           security.get(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
      // The file was there already, so no access list is given. A link is opened as itself, for
      // PlainFileOrSay to refuse.
      h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) {
      *error = path + ": " + SystemMessage(GetLastError());
      return false;
    }
    if (!PlainFileOrSay(h, path, false, error)) {
      CloseHandle(h);
      return false;
    }
    handle_ = reinterpret_cast<intptr_t>(h);
  }
  // Zeroed, so the lock covers the one byte at offset 0. Windows allows this even when the file is
  // empty.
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

// The file itself stays on the disk. The next TryLock opens and checks it anew.
void FileLock::Unlock() {
  if (handle_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));  // drops the lock with the handle
  handle_ = -1;
}

// CREATE_NEW fails if the name exists, so an existing file is never overwritten. The mode is not
// used on Windows.
bool WriteNewFileSynced(const std::string &path, const std::string &data, unsigned, std::string *error) {
  // Who may open it is the folder's access list's to say.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = path + ": " + SystemMessage(GetLastError());
    return false;
  }
  DWORD written = 0;
  const bool ok = WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
                  written == data.size() && FlushFileBuffers(h);
  // Taken before CloseHandle and DeleteFileA, which may set an error of their own.
  const DWORD code = ok ? 0 : GetLastError();
  CloseHandle(h);
  if (!ok) {
    // Works only after the close, as the handle was opened without sharing.
    DeleteFileA(path.c_str());
    *error = path + ": " + SystemMessage(code == 0 ? ERROR_DISK_FULL : code);
    return false;
  }
  return true;
}

// Moves a finished file to a name that must be free: without MOVEFILE_REPLACE_EXISTING the move
// fails when path exists, and *taken tells that from other failures. On false, temp is still there
// and the caller's to remove.
bool PublishNewFile(const std::string &temp, const std::string &path, bool *taken, std::string *error) {
  *taken = false;
  if (MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
    *taken = true;
  } else {
    *error = path + ": " + SystemMessage(code);
  }
  return false;
}

// Readers of path find the old text or the new, not a half-written one, as all writing is done in
// the side file. That lies in the same folder, so the move is a rename.
bool ReplaceFileDurably(const std::string &path, const std::string &text, unsigned mode, std::string *error) {
  const std::string side = SideName(path);
  if (!WriteNewFileSynced(side, text, mode, error)) return false;
  if (!MoveFileExA(side.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD moveCode = GetLastError();
    DeleteFileA(side.c_str());
    *error = path + ": " + SystemMessage(moveCode);
    return false;
  }
  return true;
}

bool IsLink(const std::string &path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The first test is needed: the value for a failed query has every bit set and would look like a
  // link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

#else

std::string RandomTag() {
  unsigned char bytes[8];
  size_t got = 0;
  while (got < sizeof bytes) {
    // May give fewer bytes than asked or be interrupted, so the loop goes on from where it
    // stopped.
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::abort();  // no name without a random source
    got += static_cast<size_t>(n);
  }
  return Hex(bytes, sizeof bytes);
}

// O_NOFOLLOW makes open fail with ELOOP on a symbolic link, whose usual system text would mislead
// here.
std::string OpenFailure(const std::string &path, int code) {
  if (code == ELOOP) return path + ": a symbolic link: refused (it could point anywhere)";
  return path + ": " + std::strerror(code);
}

// As on Windows, asks the open descriptor and not the path. On success it also puts the descriptor
// back to blocking mode.
bool PlainFileOrSay(int fd, const std::string &path, bool oneName, std::string *error) {
  struct stat st = {};
  if (::fstat(fd, &st) != 0) {
    *error = path + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *error = path + ": not a plain file";
  } else if (oneName && st.st_nlink > 1) {
    *error = path + ": the file has other names (hard links): refused";
  } else {
    // Opened without waiting (a FIFO would have stopped the open); from
    // here on, writes wait as they should.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
  }
  return false;
}

// Same three outcomes as on Windows. The descriptor goes into handle_ only after every check has
// passed; until then a failure closes it.
bool FileLock::TryLock(const std::string &path, bool *busy, std::string *error) {
  *busy = false;
  if (handle_ == -1) {
    // Creating comes first, so a new file has the private mode from its first moment. O_CLOEXEC
    // keeps a program started from here from inheriting the descriptor, and the lock with it.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kModePrivate);
    if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      *error = OpenFailure(path, errno);
      return false;
    }
    struct stat st = {};
    bool ok = PlainFileOrSay(fd, path, false, error) && ::fstat(fd, &st) == 0;
    if (ok && st.st_uid != ::geteuid()) {
      *error = path + ": the lock file belongs to another user, who could hold it and stop this station";
      ok = false;
    }
    // One an older qvtool made open to all is made this account's alone.
    if (ok && (st.st_mode & 077) != 0 && ::fchmod(fd, kModePrivate) != 0) {
      *error = path + ": " + std::strerror(errno);
      ok = false;
    }
    if (!ok) {
      ::close(fd);
      return false;
    }
    handle_ = fd;
  }
  // flock belongs to the open file, not to the process, so another FileLock on the same path is
  // refused even within this process.
  if (::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) == 0) return true;
  // An interrupted call counts as busy: nothing is wrong with the file, and the caller may try
  // again.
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

// O_EXCL refuses a name that exists. A file that could not be written, flushed and closed without
// error is removed again, so true means complete.
bool WriteNewFileSynced(const std::string &path, const std::string &data, unsigned mode, std::string *error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    *error = OpenFailure(path, errno);
    return false;
  }
  size_t done = 0;
  int code = 0;
  // write may take only part of the data, so done moves on by what was taken. A return of 0
  // becomes EIO, or the loop might never end.
  while (code == 0 && done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) code = errno;
    else if (n == 0) code = EIO;
    else done += static_cast<size_t>(n);
  }
  // Before the caller renames the file: otherwise a power cut could leave the new name with
  // missing data.
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  // The first error is the one reported; close runs in any case.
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
  // link fails with EEXIST when path is taken, where rename would silently replace it. For a
  // moment both names exist, then temp is removed.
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

// Side file, flush, rename, then a flush of the folder, in this order. Up to the rename a failure
// leaves the old file untouched.
bool ReplaceFileDurably(const std::string &path, const std::string &text, unsigned mode, std::string *error) {
  const std::string side = SideName(path);
  if (!WriteNewFileSynced(side, text, mode, error)) return false;
  if (::rename(side.c_str(), path.c_str()) != 0) {
    // Saved, since unlink may change errno.
    const int renameCode = errno;
    ::unlink(side.c_str());
    *error = path + ": " + std::strerror(renameCode);
    return false;
  }
  // The rename itself is on the disk only once its folder is.
  const size_t slash = path.find_last_of('/');
  // "out/a.csv" gives "out", "a.csv" gives "." and "/a.csv" gives "/", where cutting at the slash
  // would leave an empty name.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// lstat looks at the link itself, so a link whose target is gone still counts. A missing path is
// no link.
bool IsLink(const std::string &path) {
  struct stat st = {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

#endif
