#include "serial_counter.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "os_files.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kLockPoll = std::chrono::milliseconds(5);
constexpr auto kLockWait = std::chrono::seconds(30);
// The largest number and a line end, with room: anything larger is no counter.
constexpr size_t kCounterLimit = 64;

// Pads with zeros on the left and never cuts: 7 at width 4 gives "0007", 12345 at width 4 stays
// "12345".
std::string Digits(uint64_t v, int width) {
  std::string text = std::to_string(v);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

// {n:0W}: W, or -1 when name is not of that form or W is out of range.
int PaddedWidth(const std::string &name) {
  // Four or five characters leave one or two digits after "n:0", so stoi below cannot overflow:
  // "n:06" gives 6, "n:064" gives 64. A longer name such as "n:0100" returns -1 and ends up as an
  // unknown placeholder.
  if (name.size() < 4 || name.size() > 5 || name.compare(0, 3, "n:0") != 0) return -1;
  if (name.find_first_not_of("0123456789", 3) != std::string::npos) return -1;
  return std::stoi(name.substr(3));
}

}  // namespace

bool ExpandSerialPattern(const std::string &pattern, uint64_t n, const std::tm &date,
                         std::string *out, std::string *error) {
  out->clear();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(pattern[i]);
    // Bytes from 0x80 up pass, so UTF-8 text in the pattern is kept. Text between braces skips
    // this test, but a control character there matches no placeholder and is refused below.
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02x", c);
      *error = "serial pattern: control character " + std::string(code) + " at position " +
               std::to_string(i + 1);
      return false;
    }
    if (pattern[i] != '{') {
      out->push_back(pattern[i]);
      continue;
    }
    const size_t close = pattern.find('}', i);
    if (close == std::string::npos) {
      *error = "serial pattern: '{' without '}'";
      return false;
    }
    const std::string name = pattern.substr(i + 1, close - i - 1);
    const int width = PaddedWidth(name);
    // PaddedWidth gives -1 for a plain "n" and for the date names, so only a padded number can
    // enter the two width branches. The limit is tested first: "n:099" is refused, not padded to
    // 99 digits.
    if (name == "n") {
      *out += Digits(n, 1);
    } else if (width > kMaxSerialWidth) {
      *error = "serial pattern: {" + name + "} is wider than " + std::to_string(kMaxSerialWidth) + " digits";
      return false;
    } else if (width >= 0) {
      *out += Digits(n, width);
    } else if (name == "yyyy") {
      *out += Digits(static_cast<uint64_t>(date.tm_year + 1900), 4);
    } else if (name == "yy") {
      *out += Digits(static_cast<uint64_t>((date.tm_year + 1900) % 100), 2);
    } else if (name == "mm") {
      *out += Digits(static_cast<uint64_t>(date.tm_mon + 1), 2);
    } else if (name == "dd") {
      *out += Digits(static_cast<uint64_t>(date.tm_mday), 2);
    } else {
      *error = "serial pattern: unknown placeholder {" + name + "}";
      return false;
    }
    // Leaves i on the '}', and the loop's own step moves past it. A '}' with no '{' before it is
    // copied as ordinary text.
    i = close;
  }
  return true;
}

// Only makes the lock object; nothing is locked until Acquire.
CounterLock::CounterLock(const std::string &path) : path_(path), lock_(new FileLock) {}

// Defined here because the header only declares FileLock, and unique_ptr needs the complete type
// to delete it.
CounterLock::~CounterLock() = default;

bool CounterLock::Acquire(std::string *error) {
  const std::string lockPath = path_ + ".lock";
  // An older qvtool locked with a folder of this name, which a killed run
  // left behind; an empty one is such a leftover and goes.
  std::error_code ec;
  // fs::remove takes a folder only when it is empty. A failure lands in ec without throwing, and
  // TryLock below then decides.
  if (fs::is_directory(lockPath, ec)) fs::remove(lockPath, ec);
  // The steady clock keeps the wait the same length when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    bool busy = false;
    if (lock_->TryLock(lockPath, &busy, error)) return true;
    // Only a lock held by someone else is worth waiting for; any other failure ends the wait at
    // once with TryLock's reason.
    if (!busy) return false;
    if (std::chrono::steady_clock::now() > deadline) {
      *error = lockPath + ": still locked by another station after 30 s";
      return false;
    }
    std::this_thread::sleep_for(kLockPoll);
  }
}

bool CounterLock::ReadNext(uint64_t *next, std::string *error) {
  std::string s;
  uint64_t size = 0;
  switch (ReadFileCapped(path_, kCounterLimit, true, &s, &size, error)) {
    case ReadResult::Missing:
      *next = 1;
      return true;
    case ReadResult::Failed:
      return false;
    case ReadResult::TooLarge:  // no number: said below
      s = "x";
      break;
    case ReadResult::Ok:
      break;
  }
  // Digits and one line end, as this tool and any editor write it; a blank
  // on either side is refused alike.
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) {
    s.resize(s.size() - 2);
  } else if (!s.empty() && s.back() == '\n') {
    s.pop_back();
  }
  const bool digits = !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  errno = 0;
  char *end = nullptr;
  const unsigned long long value = digits ? std::strtoull(s.c_str(), &end, 10) : 0;
  if (!digits || errno == ERANGE || value == 0) {
    *error = path_ + ":1: the counter file holds no number from 1 to 18446744073709551615";
    return false;
  }
  *next = value;
  return true;
}

bool CounterLock::WriteNext(uint64_t next, std::string *error) {
  if (next == 0) {
    *error = path_ + ": the counter cannot go past 18446744073709551615";
    return false;
  }
  // Replaced by a rename, a link would simply go: one is refused as the
  // reading refuses it, not silently undone.
  if (IsLink(path_)) {
    *error = path_ + ": a symbolic link: refused (it could point anywhere)";
    return false;
  }
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path_, ec);
  const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if (fs::exists(status) && (status.permissions() & writable) == fs::perms::none) {
    *error = path_ + ": the counter file is read-only";
    return false;
  }
  // The mode it was given stays; a new counter is the line's record.
  const unsigned mode = fs::is_regular_file(status)
                            ? static_cast<unsigned>(status.permissions() & fs::perms::mask) & 0777u
                            : kModeShared;
  return ReplaceFileDurably(path_, std::to_string(next) + "\n", mode, error);
}
