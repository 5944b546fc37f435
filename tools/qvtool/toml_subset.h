// The small part of TOML the decoded image form uses, as the encoder takes it
// and the decoder makes it: tables of keys (bare or quoted) whose values are
// non-negative integers, true/false, strings and arrays of integers. Written
// here, with the text laid out as the decoded form has always been; read by
// toml++ (toml_reader.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How an integer was written in the file; what the decoder writes is hex.
enum class IntegerForm : uint8_t { Decimal, Hexadecimal, Octal, Binary };

struct TomlValue {
  enum Kind { Integer, Boolean, String, IntegerArray } kind = Integer;
  uint64_t integer = 0;
  IntegerForm form = IntegerForm::Hexadecimal;
  bool boolean = false;
  std::string text;  // UTF-8
  std::vector<uint64_t> array;
  std::vector<IntegerForm> arrayForms;  // one per element of array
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

std::string WriteToml(const TomlDoc &doc);

// Convenience for building documents.
TomlValue TomlInt(uint64_t v);
TomlValue TomlBool(bool v);
TomlValue TomlString(const std::string &v);
TomlValue TomlArray(const std::vector<uint64_t> &v);
