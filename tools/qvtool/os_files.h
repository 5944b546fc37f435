// What a station's files need from the operating system beyond what the
// standard library offers: a lock that dies with its process, new files that
// nobody else can have made or aimed elsewhere, a file replaced so that it is
// on the disk before it is in place, and a log a row at a time.
//
// A station's folders may be shared with other local users (a line's group,
// or worse), so every new file is made here, never opened if it exists and
// never through a link, under a name nobody can foresee, and a file kept
// open across runs (the log, the counter, its lock) is refused when it is a
// link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Modes by what a file holds (POSIX bits; the umask may take more away).
constexpr unsigned kModeShared = 0640;   // the line's records: log, counter, backups, export
constexpr unsigned kModePrivate = 0600;  // what only this account may open: the counter's lock
constexpr unsigned kModeDocument = 0644;  // an image or template the operator asked for

// An exclusive lock on a file (flock on POSIX, LockFileEx on Windows). The
// system drops it when the process ends, however it ends, so no stale lock
// can outlive a killed station. The file itself stays; it holds nothing. It
// is made private to this account: anyone who could open it could hold it
// and stop the station.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Unlock(); }
  FileLock(const FileLock &) = delete;
  FileLock &operator=(const FileLock &) = delete;

  // Opens (creating it) and tries once to lock path. False with *busy set
  // when another process holds it, or with the reason when it cannot be done
  // (also when path is a link, or another account's, or open to others).
  bool TryLock(const std::string &path, bool *busy, std::string *error);
  void Unlock();

 private:
  intptr_t handle_ = -1;
};

// 16 hex digits from the system's random source: a name part nobody can
// guess, for new files beside shared ones.
std::string RandomTag();

// Creates path (never one that exists, never through a link) with mode,
// writes data and flushes it to the disk. On failure a file made is removed
// and error names path.
bool WriteNewFileSynced(const std::string &path, const std::string &data, unsigned mode, std::string *error);

// Writes text to a new file of a random name beside path (as
// WriteNewFileSynced) and renames it over path. On failure path is
// unchanged, no side file is left, and error names the file.
bool ReplaceFileDurably(const std::string &path, const std::string &text, unsigned mode, std::string *error);

// Gives the complete file temp the name path only if no file has that name
// (link on POSIX, a move without replacing on Windows): two stations can
// never take one name, and no file is ever overwritten. False with *taken set
// when the name exists (temp stays), or with the reason.
bool PublishNewFile(const std::string &temp, const std::string &path, bool *taken, std::string *error);

// Whether path itself is a symbolic link (on Windows: any reparse point).
bool IsLink(const std::string &path);

enum class ReadResult { Ok, Missing, TooLarge, Failed };

// The file at path, up to limit bytes, into *out. TooLarge (nothing read)
// when it holds more, its size in *size when it is known before reading.
// With noLinks a link is refused (Failed). error names path.
ReadResult ReadFileCapped(const std::string &path, size_t limit, bool noLinks, std::string *out, uint64_t *size,
                          std::string *error);

// Appends text to the log at path (made with mode when missing; a link, a
// second name of another file or anything but a plain file is refused),
// whole or not at all: under a lock on the file, a write cut short (a full
// disk) is taken back, and a last line some crash left without its line end
// is ended first (its quoted field closed), so that it stays apart from this
// one. Empty text only
// checks that the log can be appended to.
bool AppendWhole(const std::string &path, const std::string &text, unsigned mode, std::string *error);
