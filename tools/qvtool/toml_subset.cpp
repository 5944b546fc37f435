/*
 * Writes a TomlDoc as TOML text and builds single values for such documents. WriteToml goes
 * through the tables and entries in the order they are stored, with KeyText and ValueText turning
 * each key and value into text. Strings and keys that need quotes share the same escaping in
 * Quoted.
 */
#include "toml_subset.h"

#include <cstdio>

namespace {

// Spelled out as ASCII ranges, so the answer does not depend on the locale; any other byte, UTF-8
// included, makes the key quoted.
bool IsBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool NeedsQuotes(const std::string &key) {
  // TOML allows an empty key only in quotes, as "".
  if (key.empty()) return true;
  for (char c : key) {
    if (!IsBareKeyChar(c)) return true;
  }
  return false;
}

// A basic string: " and \ escaped, control characters and DEL (which TOML
// wants escaped too) as \u00XX; everything else as it is.
std::string Quoted(const std::string &text) {
  std::string out = "\"";
  // Read as unsigned, because a signed char would make UTF-8 bytes negative and the test for
  // control characters would catch them.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string KeyText(const std::string &key) {
  return NeedsQuotes(key) ? Quoted(key) : key;
}

// Integers come out in hexadecimal whatever their form says: 10 is written 0xa. Array elements
// have at least two digits, so 1 and 255 give [0x01, 0xff].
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

std::string WriteToml(const TomlDoc &doc) {
  std::string out = doc.heading;
  for (size_t t = 0; t < doc.tables.size(); ++t) {
    const TomlTable &table = doc.tables[t];
    // The first table normally has no name and so gets no header; its keys have to come before any
    // [header] to stay at the top level.
    if (t > 0 || !table.name.empty()) {
      out += "\n";
      if (!table.comment.empty()) out += "# " + table.comment + "\n";
      out += "[" + KeyText(table.name) + "]\n";
    }
    for (const TomlEntry &e : table.entries) {
      out += KeyText(e.key) + " = " + ValueText(e.value);
      // The comment goes out as it stands, so it must be a single line: text after a line end
      // would be read as TOML.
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
  // Keeps one form per element, as a document that was read has.
  value.arrayForms.assign(v.size(), IntegerForm::Hexadecimal);
  return value;
}
