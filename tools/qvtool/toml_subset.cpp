#include "toml_subset.h"

#include <cstdio>

#include "json_output.h"

namespace {

bool IsBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

void AppendUtf8(std::string &out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One line, read left to right.
class LineReader {
 public:
  explicit LineReader(const std::string &line) : s_(line) {}

  void SkipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
  }
  bool AtEnd() {
    SkipBlanks();
    return i_ >= s_.size() || s_[i_] == '#';
  }
  bool Take(char c) {
    SkipBlanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  char Peek() {
    SkipBlanks();
    return i_ < s_.size() ? s_[i_] : '\0';
  }

  bool Key(std::string *key, std::string *error) {
    SkipBlanks();
    if (Peek() == '"' || Peek() == '\'') return String(key, error);
    const size_t start = i_;
    while (i_ < s_.size() && IsBareKeyChar(s_[i_])) ++i_;
    if (i_ == start) {
      *error = "a key was expected";
      return false;
    }
    *key = s_.substr(start, i_ - start);
    if (Peek() == '.') {
      *error = "dotted keys are not used in this file";
      return false;
    }
    return true;
  }

  bool String(std::string *out, std::string *error) {
    SkipBlanks();
    const char quote = s_[i_++];
    out->clear();
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c == quote) return true;
      if (quote == '"' && c == '\\') {
        if (i_ >= s_.size()) break;
        const char e = s_[i_++];
        switch (e) {
          case 'b': *out += '\b'; break;
          case 't': *out += '\t'; break;
          case 'n': *out += '\n'; break;
          case 'f': *out += '\f'; break;
          case 'r': *out += '\r'; break;
          case '"': *out += '"'; break;
          case '\\': *out += '\\'; break;
          case 'u':
          case 'U': {
            const size_t digits = e == 'u' ? 4 : 8;
            uint32_t cp = 0;
            for (size_t d = 0; d < digits; ++d) {
              const int v = i_ < s_.size() ? HexValue(s_[i_]) : -1;
              if (v < 0) {
                *error = "a \\u escape needs hex digits";
                return false;
              }
              cp = cp * 16 + static_cast<uint32_t>(v);
              ++i_;
            }
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
              *error = "a \\u escape names no character";
              return false;
            }
            AppendUtf8(*out, cp);
            break;
          }
          default:
            *error = std::string("unknown escape \\") + e;
            return false;
        }
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        *error = "control character in a string";
        return false;
      }
      *out += c;
    }
    *error = "the string is not closed on its line";
    return false;
  }

  bool Integer(uint64_t *out, std::string *error) {
    SkipBlanks();
    const size_t start = i_;
    int base = 10;
    if (s_.compare(i_, 2, "0x") == 0 || s_.compare(i_, 2, "0X") == 0) {
      base = 16;
      i_ += 2;
    }
    uint64_t v = 0;
    size_t digits = 0;
    bool lastUnderscore = false;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '_' && digits > 0 && !lastUnderscore) {
        lastUnderscore = true;
        ++i_;
        continue;
      }
      const int d = HexValue(c);
      if (d < 0 || d >= base) break;
      if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
        *error = "the number is too large";
        return false;
      }
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
      ++digits;
      lastUnderscore = false;
      ++i_;
    }
    if (digits == 0 || lastUnderscore || (i_ < s_.size() && IsBareKeyChar(s_[i_]))) {
      i_ = start;
      *error = "a value was expected (a number, true, false, a string or [numbers])";
      return false;
    }
    *out = v;
    return true;
  }

  bool Value(TomlValue *value, std::string *error) {
    const char c = Peek();
    if (c == '"' || c == '\'') {
      value->kind = TomlValue::String;
      return String(&value->text, error);
    }
    if (c == '[') {
      Take('[');
      value->kind = TomlValue::IntegerArray;
      while (!Take(']')) {
        uint64_t v = 0;
        if (!Integer(&v, error)) return false;
        value->array.push_back(v);
        if (!Take(',')) {
          if (Take(']')) break;
          *error = "',' or ']' was expected in the array";
          return false;
        }
      }
      return true;
    }
    if (s_.compare(i_, 4, "true") == 0 && (i_ + 4 >= s_.size() || !IsBareKeyChar(s_[i_ + 4]))) {
      i_ += 4;
      value->kind = TomlValue::Boolean;
      value->boolean = true;
      return true;
    }
    if (s_.compare(i_, 5, "false") == 0 && (i_ + 5 >= s_.size() || !IsBareKeyChar(s_[i_ + 5]))) {
      i_ += 5;
      value->kind = TomlValue::Boolean;
      value->boolean = false;
      return true;
    }
    if (c == '-' || c == '+') {
      *error = "signed numbers are not used in this file";
      return false;
    }
    value->kind = TomlValue::Integer;
    return Integer(&value->integer, error);
  }

 private:
  const std::string &s_;
  size_t i_ = 0;
};

bool NeedsQuotes(const std::string &key) {
  if (key.empty()) return true;
  for (char c : key) {
    if (!IsBareKeyChar(c)) return true;
  }
  return false;
}

// TOML's basic strings take the same escapes as JSON's strings.
std::string Quoted(const std::string &text) {
  return JsonQuoted(text);
}

std::string KeyText(const std::string &key) {
  return NeedsQuotes(key) ? Quoted(key) : key;
}

std::string ValueText(const TomlValue &v) {
  char buf[32];
  switch (v.kind) {
    case TomlValue::Integer:
      std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v.integer));
      return buf;
    case TomlValue::Boolean:
      return v.boolean ? "true" : "false";
    case TomlValue::String:
      return Quoted(v.text);
    case TomlValue::IntegerArray: {
      std::string out = "[";
      for (size_t i = 0; i < v.array.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s0x%02llx", i ? ", " : "",
                      static_cast<unsigned long long>(v.array[i]));
        out += buf;
      }
      return out + "]";
    }
  }
  return "";
}

}  // namespace

bool ParseToml(const std::string &text, TomlDoc *doc, int *errorLine, std::string *error) {
  doc->tables.clear();
  doc->tables.emplace_back();
  doc->tables.back().line = 1;
  size_t pos = 0;
  int lineNo = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    ++lineNo;
    *errorLine = lineNo;
    LineReader r(line);
    if (r.AtEnd()) {
      if (end == text.size()) break;
      continue;
    }
    if (r.Take('[')) {
      if (r.Peek() == '[') {
        *error = "arrays of tables are not used in this file";
        return false;
      }
      std::string name;
      if (!r.Key(&name, error)) return false;
      if (!r.Take(']') || !r.AtEnd()) {
        *error = "a table header is [name]";
        return false;
      }
      for (const TomlTable &t : doc->tables) {
        if (t.name == name && !name.empty()) {
          *error = "table [" + name + "] is given twice";
          return false;
        }
      }
      doc->tables.emplace_back();
      doc->tables.back().name = name;
      doc->tables.back().line = lineNo;
    } else {
      TomlEntry entry;
      if (!r.Key(&entry.key, error)) return false;
      if (!r.Take('=')) {
        *error = "'=' was expected after the key";
        return false;
      }
      entry.value.line = lineNo;
      if (!r.Value(&entry.value, error)) return false;
      if (!r.AtEnd()) {
        *error = "unexpected text after the value";
        return false;
      }
      TomlTable &table = doc->tables.back();
      for (const TomlEntry &e : table.entries) {
        if (e.key == entry.key) {
          *error = "key \"" + entry.key + "\" is given twice";
          return false;
        }
      }
      table.entries.push_back(entry);
    }
    if (end == text.size()) break;
  }
  *errorLine = 0;
  return true;
}

std::string WriteToml(const TomlDoc &doc) {
  std::string out = doc.heading;
  for (size_t t = 0; t < doc.tables.size(); ++t) {
    const TomlTable &table = doc.tables[t];
    if (t > 0 || !table.name.empty()) {
      out += "\n";
      if (!table.comment.empty()) out += "# " + table.comment + "\n";
      out += "[" + KeyText(table.name) + "]\n";
    }
    for (const TomlEntry &e : table.entries) {
      out += KeyText(e.key) + " = " + ValueText(e.value);
      if (!e.comment.empty()) out += "  # " + e.comment;
      out += "\n";
    }
  }
  return out;
}

TomlValue TomlInt(uint64_t v) {
  TomlValue value;
  value.kind = TomlValue::Integer;
  value.integer = v;
  return value;
}

TomlValue TomlBool(bool v) {
  TomlValue value;
  value.kind = TomlValue::Boolean;
  value.boolean = v;
  return value;
}

TomlValue TomlString(const std::string &v) {
  TomlValue value;
  value.kind = TomlValue::String;
  value.text = v;
  return value;
}

TomlValue TomlArray(const std::vector<uint64_t> &v) {
  TomlValue value;
  value.kind = TomlValue::IntegerArray;
  value.array = v;
  return value;
}
