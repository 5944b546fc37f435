// One JSON object per result line (--json): built key by key, in order, with
// no blanks; strings are valid JSON whatever bytes they were given.
#pragma once

#include <cstdint>
#include <string>

class JsonLine {
 public:
  JsonLine &Add(const char *key, const std::string &value);
  JsonLine &Add(const char *key, const char *value) { return Add(key, std::string(value)); }
  JsonLine &Add(const char *key, bool value);
  JsonLine &AddNumber(const char *key, uint64_t value);
  // A value that is JSON text already: an object or an array built from
  // JsonLine texts.
  JsonLine &AddJson(const char *key, const std::string &json);
  std::string Text() const { return "{" + body_ + "}"; }

 private:
  void Key(const char *key);
  std::string body_;
};
