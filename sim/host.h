// What the world code asks of the operating system: files, folders and the
// user's state folder. POSIX on Linux (host_posix.cpp); the C runtime and
// kernel32 in the simulated board DLL for Windows (host_win32.cpp), where
// paths may use either slash and "/unix/paths" still work under Wine.
#pragma once

#include <string>

namespace qvsim {

enum class FileMode { Read, Append, Replace };

// What tells one version of a file from another: a file renamed over it is
// another file, and a file written again has another time or size.
struct FileIdentity {
  unsigned long long volume = 0, file = 0, size = 0;
  long long modified = 0, changed = 0;  // ns (100 ns on Windows); changed: 0 there
  bool operator==(const FileIdentity &o) const {
    return volume == o.volume && file == o.file && size == o.size && modified == o.modified &&
           changed == o.changed;
  }
  bool operator!=(const FileIdentity &o) const { return !(*this == o); }
};

// A file descriptor for read/write/close, or -1 with errno set. Binary and
// not inherited by child processes.
int HostOpen(const std::string &path, FileMode mode);
// Flushes the file's data to the disk.
bool HostSync(int fd);
// Renames `from` over `to`, replacing it; false with errno set.
bool HostReplace(const std::string &from, const std::string &to);
// Makes a rename in `folder` durable, where the system needs that.
void HostSyncFolder(const std::string &folder);
// mkdir of one folder; 0 or -1 with errno set.
int HostMakeFolder(const std::string &folder);
bool HostIsFolder(const std::string &path);
bool HostIsAbsolute(const std::string &path);
// The position of the last path separator, or npos.
size_t HostLastSeparator(const std::string &path);
std::string HostCurrentFolder();
long HostProcessId();
// False when the file cannot be looked at (missing, say).
bool HostFileIdentity(const std::string &path, FileIdentity *identity);
// Where the built-in world keeps its EEPROM file's "qv" folder: XDG's state
// folder on Linux (empty when there is no home), the same when
// XDG_STATE_HOME is set on Windows, else the local application data folder.
std::string HostStateHome();

}  // namespace qvsim
