/*
 * Provides the Host functions on Windows, through the C runtime where that is enough and through
 * the Win32 API where sharing modes, a replacing rename or file identity are needed. The opens for
 * reading and for identity share read, write and delete access, so that another process can rename
 * a file over the one being held. Failed opens for reading and failed renames are turned into
 * errno values, because the world reader prints strerror(errno).
 */
#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <windows.h>

#include "host.h"

namespace qvsim {

int HostOpen(const std::string &path, FileMode mode) {
  // Binary mode keeps the runtime from translating line ends; _O_NOINHERIT keeps the descriptor
  // out of child processes.
  int flags = _O_BINARY | _O_NOINHERIT;
  switch (mode) {
    case FileMode::Read: {
      // Sharing deletion too, which _open does not: a reader must never stop
      // a writer from renaming a new version over the file (a world file
      // rewritten, an EEPROM file saved).
      HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        const DWORD why = GetLastError();
        // CreateFileA reports through GetLastError and not errno. Both not-found codes become
        // ENOENT, everything else EACCES.
        errno = why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        return -1;
      }
      // On success the descriptor owns the handle and closing it closes both. On failure the
      // handle is still ours, so it is closed here.
      const int fd = _open_osfhandle((intptr_t)file, _O_RDONLY | _O_BINARY);
      if (fd < 0) CloseHandle(file);
      return fd;
    }
    case FileMode::Append:
      flags |= _O_WRONLY | _O_CREAT | _O_APPEND;
      break;
    case FileMode::Replace:
      flags |= _O_WRONLY | _O_CREAT | _O_TRUNC;
      break;
  }
  return _open(path.c_str(), flags, _S_IREAD | _S_IWRITE);
}

bool HostSync(int fd) {
  return _commit(fd) == 0;
}

// rename() refuses an existing target on Windows.
bool HostReplace(const std::string &from, const std::string &to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  // MoveFileExA does not set errno, so one fixed value stands for every reason.
  errno = EACCES;
  return false;
}

// MOVEFILE_WRITE_THROUGH already made the rename durable.
void HostSyncFolder(const std::string &) {}

int HostMakeFolder(const std::string &folder) {
  return _mkdir(folder.c_str());
}

bool HostIsFolder(const std::string &path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HostIsAbsolute(const std::string &path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  // "C:\x" is absolute; "C:x" is not, since it depends on the current folder of that drive.
  return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

size_t HostLastSeparator(const std::string &path) {
  return path.find_last_of("/\\");
}

std::string HostCurrentFolder() {
  char cwd[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
  // For a buffer that is too small the call returns the size it needs, so n must be below the
  // buffer's size for cwd to hold a path.
  return n > 0 && n < sizeof cwd ? cwd : ".";
}

long HostProcessId() {
  return (long)GetCurrentProcessId();
}

// Opened for its attributes only, sharing everything: the writer may rename
// a new file over it meanwhile.
bool HostFileIdentity(const std::string &path, FileIdentity *identity) {
  HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL got = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!got) return false;
  identity->volume = info.dwVolumeSerialNumber;
  // The halves join as high * 2^32 + low: high 1 and low 2 give 4294967298.
  identity->file = (unsigned long long)info.nFileIndexHigh << 32 | info.nFileIndexLow;
  identity->size = (unsigned long long)info.nFileSizeHigh << 32 | info.nFileSizeLow;
  identity->modified = (long long)((unsigned long long)info.ftLastWriteTime.dwHighDateTime << 32 |
                                   info.ftLastWriteTime.dwLowDateTime);
  // This structure has no change time; a constant makes the field equal at every comparison.
  identity->changed = 0;
  return true;
}

std::string HostStateHome() {
  const char *xdg = getenv("XDG_STATE_HOME");
  if (xdg && HostIsAbsolute(xdg)) return xdg;
  const char *local = getenv("LOCALAPPDATA");
  if (local && local[0] != '\0') return local;
  return "";
}

}  // namespace qvsim
