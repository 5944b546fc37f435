#include "json_output.h"

#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

namespace {

// nlohmann/json escapes what JSON needs escaped, and bytes that are no UTF-8
// (a file or a device name can hold any) become U+FFFD instead of an
// exception or a line no JSON reader takes. It writes \b \t \n \f \r as
// such and DEL and C1 (U+0080-U+009F) raw; our lines carry \u00XX for every
// control character, DEL and C1 alike, so that none reaches a terminal.
std::string Quoted(const std::string &text) {
  const std::string json = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  static const char kShort[] = "btnfr";
  static const unsigned char kCode[] = {0x08, 0x09, 0x0A, 0x0C, 0x0D};
  static_assert(sizeof kCode == sizeof kShort - 1, "a code per short escape");
  std::string out;
  char code[8];
  for (size_t i = 0; i < json.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(json[i]);
    const char *shortEscape = c == '\\' && i + 1 < json.size() ? std::strchr(kShort, json[i + 1]) : nullptr;
    if (shortEscape != nullptr && *shortEscape != '\0') {
      std::snprintf(code, sizeof code, "\\u%04x", kCode[shortEscape - kShort]);
      out += code;
      ++i;
    } else if (c == '\\') {
      out.append(json, i, 2);  // \" \\ \uXXXX: as they are
      ++i;
    } else if (c == 0x7F) {
      out += "\\u007f";
    } else if (c == 0xC2 && i + 1 < json.size() && static_cast<unsigned char>(json[i + 1]) <= 0x9F &&
               static_cast<unsigned char>(json[i + 1]) >= 0x80) {
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(json[i + 1]));
      out += code;
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void JsonLine::Key(const char *key) {
  if (!body_.empty()) body_ += ",";
  body_ += Quoted(key) + ":";
}

JsonLine &JsonLine::Add(const char *key, const std::string &value) {
  Key(key);
  body_ += Quoted(value);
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

JsonLine &JsonLine::AddJson(const char *key, const std::string &json) {
  Key(key);
  body_ += json;
  return *this;
}
