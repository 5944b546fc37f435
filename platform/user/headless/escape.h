// C-style quoting of transcript strings, and its inverse for script texts.
#pragma once

#include <string>

// "..." with \" \\ \n \t escaped and \xHH for the other bytes below 0x20;
// every other byte (UTF-8 included) passes through.
std::string QvQuote(const std::string &text);

// Reads a quoted string starting at text[*pos] (which must be '"'), with the
// escapes above and \r, \0 and \xH/\xHH. On success *pos is just past the
// closing quote; false with the reason otherwise.
bool QvUnquote(const std::string &text, size_t *pos, std::string *out, std::string *why);
