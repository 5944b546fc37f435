// The two things a station's files need from the operating system beyond
// what the standard library offers: a lock that dies with its process, and a
// file replaced so that it is on the disk before it is in place.
#pragma once

#include <cstdint>
#include <string>

// An exclusive lock on a file (flock on POSIX, LockFileEx on Windows). The
// system drops it when the process ends, however it ends, so no stale lock
// can outlive a killed station. The file itself stays; it holds nothing.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Unlock(); }
  FileLock(const FileLock &) = delete;
  FileLock &operator=(const FileLock &) = delete;

  // Opens (creating it) and tries once to lock path. False with *busy set
  // when another process holds it, or with the reason when it cannot be done.
  bool TryLock(const std::string &path, bool *busy, std::string *error);
  void Unlock();

 private:
  intptr_t handle_ = -1;
};

// A name part no other process, and no other call in this one, uses at the
// same time: for temporary files beside shared ones.
std::string UniqueTempTag();

// Creates or truncates path, writes data and flushes it to the disk. On
// failure path is removed and error names it.
bool WriteFileSynced(const std::string &path, const std::string &data, std::string *error);

// Writes text to side (as WriteFileSynced) and renames it over path. On
// failure path is unchanged, side is removed, and error names the file.
bool ReplaceFileDurably(const std::string &path, const std::string &side, const std::string &text,
                        std::string *error);

// Gives the complete file temp the name path only if no file has that name
// (link on POSIX, a move without replacing on Windows): two stations can
// never take one name, and no file is ever overwritten. False with *taken set
// when the name exists (temp stays), or with the reason.
bool PublishNewFile(const std::string &temp, const std::string &path, bool *taken, std::string *error);
