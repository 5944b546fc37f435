#include "json_output.h"

#include <cstdio>

std::string JsonQuoted(const std::string &text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {  // DEL too, which TOML needs escaped
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void JsonLine::Key(const char *key) {
  if (!body_.empty()) body_ += ",";
  body_ += JsonQuoted(key) + ":";
}

JsonLine &JsonLine::Add(const char *key, const std::string &value) {
  Key(key);
  body_ += JsonQuoted(value);
  return *this;
}

JsonLine &JsonLine::Add(const char *key, bool value) {
  Key(key);
  body_ += value ? "true" : "false";
  return *this;
}

JsonLine &JsonLine::AddNumber(const char *key, uint64_t value) {
  Key(key);
  body_ += std::to_string(value);
  return *this;
}
