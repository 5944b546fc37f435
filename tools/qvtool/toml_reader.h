// Reading the decoded form: TOML by toml++, then the shape the encoder takes
// (toml_subset.h). Kept in its own file because toml++ is slow to compile.
#pragma once

#include <string>

#include "toml_subset.h"

// Parses text into doc, tables and keys in the order of the file. On failure
// returns false with the line (0 when there is none) and the reason: what
// toml++ refuses (a key or a table given twice among it), and what the decoded
// form has no place for (signed numbers, floats and dates, inline tables,
// dotted names, arrays of anything but non-negative integers), the latter
// naming the key.
bool ParseToml(const std::string &text, TomlDoc *doc, int *errorLine, std::string *error);
