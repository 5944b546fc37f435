/*
 * Keeps an EEPROM image in a plain file. Loading accepts only a file of exactly the wanted size
 * and treats a missing one as a blank image. Saving writes a temporary file, syncs it and renames
 * it over the target, so the old content stays in place until the new is complete. Both return
 * false with a readable reason in *why.
 */
#include "eeprom_store.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvsim {
namespace {

std::string Reason(const char *what, const std::string &path, int err) {
  return std::string(what) + " " + path + ": " + strerror(err);
}

// "a/b" gives "a", "/b" gives "/" and "b" gives "."; the last two are where the recursion in
// MakeFolders stops.
std::string Folder(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// mkdir -p of the file's folder.
bool MakeFolders(const std::string &folder, std::string *why) {
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    *why = Reason("cannot create folder", folder, ENOTDIR);
    return false;
  }
  if (folder != "/" && folder != ".") {
    if (!MakeFolders(Folder(folder), why)) return false;
  }
  // EEXIST is accepted because another process may create the folder between the stat and this
  // call.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    *why = Reason("cannot create folder", folder, errno);
    return false;
  }
  return true;
}

bool WriteAll(int fd, const uint8_t *data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero-byte write sets no errno, yet the caller builds its message from it.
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
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      // No file is created here; the caller just gets size bytes of 0xFF.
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
      // Saved first, since close may overwrite errno.
      int err = errno;
      close(fd);
      *why = Reason("cannot read", path, err);
      return false;
    }
    if (n == 0) break;
    got += (size_t)n;
  }
  close(fd);
  // Reading stops at size + 1 bytes, so got cannot tell how long an oversized file is: with size
  // 256 and a 1000-byte file it is 257, and stat supplies the 1000 for the message.
  if (got != size) {
    struct stat st;
    long long actual = stat(path.c_str(), &st) == 0 ? (long long)st.st_size : (long long)got;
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
  // Placed beside the target because rename cannot cross file systems; the process id keeps two
  // processes from sharing one temporary file.
  std::string temp = path + ".tmp." + std::to_string((long)getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    *why = Reason("cannot write", temp, errno);
    return false;
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete content.
  if (!WriteAll(fd, content.data(), content.size()) || fsync(fd) != 0) {
    int err = errno;
    close(fd);
    unlink(temp.c_str());
    *why = Reason("cannot write", temp, err);
    return false;
  }
  if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    unlink(temp.c_str());
    *why = Reason("cannot replace", path, err);
    return false;
  }
  // The rename itself is durable only once the folder is synced.
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The file is already replaced by now, so a folder that cannot be opened or synced does not fail
  // the save.
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace qvsim
