/*
 * Keeps a simulated EEPROM's content in a raw file. Loading accepts only a file of exactly the
 * wanted size and takes a missing one as all 0xFF. Saving writes a temporary file and swaps it in
 * only once it is synced, so a failed write does not touch the old file. Failures return false
 * with the reason in `*why`.
 */
#include "eeprom_store.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "host.h"

namespace qvsim {
namespace {

std::string Reason(const char *what, const std::string &path, int err) {
  return std::string(what) + " " + path + ": " + strerror(err);
}

std::string Folder(const std::string &path) {
  size_t slash = HostLastSeparator(path);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

// mkdir -p of the file's folder.
bool MakeFolders(const std::string &folder, std::string *why) {
  if (HostIsFolder(folder)) return true;
  std::string parent = Folder(folder);
  // The recursion stops at a root, which is its own parent, or at "."; for a/b/c it makes a, then
  // a/b, then a/b/c.
  if (parent != folder && parent != ".") {
    if (!MakeFolders(parent, why)) return false;
  }
  if (HostMakeFolder(folder) != 0) {
    if (errno == EEXIST && HostIsFolder(folder)) return true;  // made meanwhile
    *why = Reason("cannot create folder", folder, errno == EEXIST ? ENOTDIR : errno);
    return false;
  }
  return true;
}

bool WriteAll(int fd, const uint8_t *data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied for the caller's message.
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= (size_t)n;
  }
  return true;
}

}  // namespace

bool LoadEepromFile(const std::string &path, unsigned size, std::vector<uint8_t> *content,
                    std::string *why) {
  int fd = HostOpen(path, FileMode::Read);
  if (fd < 0) {
    if (errno == ENOENT) {
      content->assign(size, 0xFF);
      return true;
    }
    *why = Reason("cannot read", path, errno);
    return false;
  }
  // One byte more than wanted tells a longer file from an exact one.
  std::vector<uint8_t> bytes(size + 1);
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      close(fd);
      *why = Reason("cannot read", path, err);
      return false;
    }
    if (n == 0) break;
    got += (size_t)n;
  }
  close(fd);
  if (got != size) {
    // Count the rest to name the file's real size.
    long long actual = (long long)got;
    // The first read stopped at size + 1 bytes: 257 of a 1000-byte file when 256 are wanted. If
    // reopening fails, that smaller number is reported.
    int again = HostOpen(path, FileMode::Read);
    if (again >= 0) {
      actual = 0;
      char chunk[4096];
      ssize_t n;
      while ((n = read(again, chunk, sizeof chunk)) > 0) actual += n;
      close(again);
    }
    *why = path + " holds " + std::to_string(actual) + " bytes, must hold " + std::to_string(size);
    return false;
  }
  bytes.resize(size);
  *content = std::move(bytes);
  return true;
}

bool SaveEepromFile(const std::string &path, const std::vector<uint8_t> &content,
                    std::string *why) {
  std::string folder = Folder(path);
  if (!MakeFolders(folder, why)) return false;
  // The temporary file lies beside the target, so the swap stays within one folder; the process id
  // keeps two processes apart.
  std::string temp = path + ".tmp." + std::to_string(HostProcessId());
  int fd = HostOpen(temp, FileMode::Replace);
  if (fd < 0) {
    *why = Reason("cannot write", temp, errno);
    return false;
  }
  // Synced before the swap, or a crash could leave the final name on data that never reached the
  // disk.
  if (!WriteAll(fd, content.data(), content.size()) || !HostSync(fd)) {
    int err = errno;
    close(fd);
    unlink(temp.c_str());
    *why = Reason("cannot write", temp, err);
    return false;
  }
  // close() can report a late write error, so it must succeed before the old file is replaced.
  if (close(fd) != 0 || !HostReplace(temp, path)) {
    int err = errno;
    unlink(temp.c_str());
    *why = Reason("cannot replace", path, err);
    return false;
  }
  // The rename itself is durable only once the folder is synced.
  HostSyncFolder(folder);
  return true;
}

}  // namespace qvsim
