#include "serial_counter.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr auto kLockPoll = std::chrono::milliseconds(5);
constexpr auto kLockWait = std::chrono::seconds(30);

std::string Digits(uint64_t v, int width) {
  char b[32];
  std::snprintf(b, sizeof b, "%0*llu", width, static_cast<unsigned long long>(v));
  return b;
}

}  // namespace

bool ExpandSerialPattern(const std::string &pattern, uint64_t n, const std::tm &date,
                         std::string *out, std::string *error) {
  out->clear();
  for (size_t i = 0; i < pattern.size(); ++i) {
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
    if (name == "n") {
      *out += Digits(n, 1);
    } else if (name.size() >= 4 && name.size() <= 5 && name.compare(0, 3, "n:0") == 0 &&
               name.find_first_not_of("0123456789", 3) == std::string::npos) {
      *out += Digits(n, std::stoi(name.substr(3)));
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
    i = close;
  }
  return true;
}

CounterLock::~CounterLock() {
  if (!held_) return;
  std::error_code ec;
  fs::remove(path_ + ".lock", ec);
}

bool CounterLock::Acquire(std::string *error) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    std::error_code ec;
    if (fs::create_directory(path_ + ".lock", ec)) {
      held_ = true;
      return true;
    }
    if (ec) {
      *error = path_ + ".lock: " + ec.message();
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      *error = path_ + ".lock: still held by another station (remove it if none is running)";
      return false;
    }
    std::this_thread::sleep_for(kLockPoll);
  }
}

bool CounterLock::ReadNext(uint64_t *next, std::string *error) {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (!fs::exists(path_, ec)) {
      *next = 1;
      return true;
    }
    *error = path_ + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos) {
    *error = path_ + ":1: the counter file holds no number";
    return false;
  }
  *next = std::stoull(s);
  return true;
}

bool CounterLock::WriteNext(uint64_t next, std::string *error) {
  const std::string side = path_ + ".new";
  {
    std::ofstream out(side, std::ios::binary | std::ios::trunc);
    out << next << "\n";
    out.flush();
    if (!out) {
      *error = side + ": cannot be written";
      return false;
    }
  }
  std::error_code ec;
  fs::rename(side, path_, ec);
  if (ec) {
    *error = path_ + ": " + ec.message();
    return false;
  }
  return true;
}
