// The small part of TOML the decoded image form uses, read and written here
// so that the tool needs nothing beyond the standard library on either
// system: [table] headers (bare or quoted names), key = value lines (bare or
// quoted keys), non-negative integers (decimal or 0x hex), true/false, basic
// and literal one-line strings, one-line arrays of integers, # comments.
// Anything else is refused with the line it is on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TomlValue {
  enum Kind { Integer, Boolean, String, IntegerArray } kind = Integer;
  uint64_t integer = 0;
  bool boolean = false;
  std::string text;  // UTF-8
  std::vector<uint64_t> array;
  int line = 0;  // where it was read; 0 when made in memory
};

struct TomlEntry {
  std::string key;
  TomlValue value;
  std::string comment;  // written after the value; not read back
};

struct TomlTable {
  std::string name;  // "" for the keys before the first header
  int line = 0;
  std::vector<TomlEntry> entries;
  std::string comment;  // written on the line above the header
};

struct TomlDoc {
  std::vector<TomlTable> tables;  // tables[0] is always the top-level one
  std::string heading;            // comment lines written first
};

// Parses text; on failure returns false with the line number and the reason.
// A table or a key given twice is refused.
bool ParseToml(const std::string &text, TomlDoc *doc, int *errorLine, std::string *error);

std::string WriteToml(const TomlDoc &doc);

// Convenience for building documents.
TomlValue TomlInt(uint64_t v);
TomlValue TomlBool(bool v);
TomlValue TomlString(const std::string &v);
TomlValue TomlArray(const std::vector<uint64_t> &v);
