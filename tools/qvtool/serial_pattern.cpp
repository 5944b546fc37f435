#include "serial_pattern.h"

#include "serial_counter.h"

namespace {

std::string Digits(uint64_t v, size_t width) {
  std::string text = std::to_string(v);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

bool PatternHasNumber(const std::string &pattern) {
  for (size_t open = pattern.find('{'); open != std::string::npos; open = pattern.find('{', open + 1)) {
    if (pattern.compare(open, 3, "{n}") == 0 || pattern.compare(open, 4, "{n:0") == 0) return true;
  }
  return false;
}

bool SerialFitsPattern(const std::string &pattern, uint64_t number, const std::string &serial) {
  size_t at = 0;
  auto digits = [&](size_t count) {
    if (serial.size() - at < count) return false;
    for (size_t i = 0; i < count; ++i) {
      if (serial[at + i] < '0' || serial[at + i] > '9') return false;
    }
    at += count;
    return true;
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '{') {
      if (at >= serial.size() || serial[at] != pattern[i]) return false;
      ++at;
      continue;
    }
    const size_t close = pattern.find('}', i);
    if (close == std::string::npos) return false;
    const std::string name = pattern.substr(i + 1, close - i - 1);
    i = close;
    if (name == "yyyy") {
      if (!digits(4)) return false;
      continue;
    }
    if (name == "yy" || name == "mm" || name == "dd") {
      if (!digits(2)) return false;
      continue;
    }
    size_t width = 1;
    if (name.compare(0, 3, "n:0") == 0 && name.size() > 3 && name.size() <= 5 &&
        name.find_first_not_of("0123456789", 3) == std::string::npos) {
      width = std::stoul(name.substr(3));
      if (width > static_cast<size_t>(kMaxSerialWidth)) return false;
    } else if (name != "n") {
      return false;
    }
    const std::string n = Digits(number, width);
    if (serial.compare(at, n.size(), n) != 0) return false;
    at += n.size();
  }
  return at == serial.size();
}
