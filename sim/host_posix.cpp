/*
 * Gives the simulator its file, folder, process and environment calls on POSIX systems, as thin
 * layers over the system calls that keep no state. Opening, syncing and renaming report failure by
 * return value and leave errno as the system set it. A replacement meant to survive a crash goes
 * through HostSync on the new file, then HostReplace, then HostSyncFolder on the folder.
 */
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host.h"

namespace qvsim {

int HostOpen(const std::string &path, FileMode mode) {
  switch (mode) {
    case FileMode::Read:
      return open(path.c_str(), O_RDONLY | O_CLOEXEC);
    case FileMode::Append:
      return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    case FileMode::Replace:
      break;
  }
  // Replace lands here. O_TRUNC empties the old content at open, before the first write.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool HostSync(int fd) {
  return fsync(fd) == 0;
}

bool HostReplace(const std::string &from, const std::string &to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

// A rename changes the folder's entries, so the folder needs its own fsync. Failure is dropped,
// since there is no result to carry it.
void HostSyncFolder(const std::string &folder) {
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

int HostMakeFolder(const std::string &folder) {
  return mkdir(folder.c_str(), 0777);
}

bool HostIsFolder(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostIsAbsolute(const std::string &path) {
  return !path.empty() && path[0] == '/';
}

size_t HostLastSeparator(const std::string &path) {
  return path.rfind('/');
}

std::string HostCurrentFolder() {
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? cwd : ".";
}

long HostProcessId() {
  return (long)getpid();
}

bool HostFileIdentity(const std::string &path, FileIdentity *identity) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  identity->volume = (unsigned long long)st.st_dev;
  identity->file = (unsigned long long)st.st_ino;
  identity->size = (unsigned long long)st.st_size;
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
  identity->modified = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  identity->changed = (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
  return true;
}

// A relative XDG_STATE_HOME is invalid and ignored.
std::string HostStateHome() {
  const char *xdg = getenv("XDG_STATE_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char *home = getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/state";
  // Asked only when HOME is unset or empty; with no folder here either, the result is "".
  if (const passwd *pw = getpwuid(getuid()))
    if (pw->pw_dir && pw->pw_dir[0] != '\0') return std::string(pw->pw_dir) + "/.local/state";
  return "";
}

}  // namespace qvsim
