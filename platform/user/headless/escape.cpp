/*
 * Converts between raw bytes and quoted, escaped text, one pass in each direction. QvQuote writes
 * only escapes that QvUnquote reads, so quoted text comes back unchanged.
 */
#include "headless/escape.h"

#include <stdio.h>

#include "hex_text.h"

std::string QvQuote(const std::string &text) {
  std::string out = "\"";
  for (char ch : text) {
    // A plain char may be signed; UTF-8 bytes would then be negative and pass the test for control
    // characters.
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          // Four characters and the terminator; a carriage return becomes \x0d.
          char hex[5];
          snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out.push_back(ch);
        }
    }
  }
  return out + "\"";
}

// On failure *pos stays where it was, while *out may hold the part decoded so far.
bool QvUnquote(const std::string &text, size_t *pos, std::string *out, std::string *why) {
  size_t i = *pos;
  if (i >= text.size() || text[i] != '"') {
    *why = "expected a quoted text";
    return false;
  }
  out->clear();
  for (++i; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      *pos = i + 1;
      return true;
    }
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    // A backslash at the very end leaves the loop and is reported as a missing closing quote.
    if (++i == text.size()) break;
    switch (text[i]) {
      case '"':
        out->push_back('"');
        break;
      case '\\':
        out->push_back('\\');
        break;
      case 'n':
        out->push_back('\n');
        break;
      case 't':
        out->push_back('\t');
        break;
      case 'r':
        out->push_back('\r');
        break;
      case '0':
        out->push_back('\0');
        break;
      case 'x': {
        int hi = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        if (hi < 0) {
          *why = "\\x needs a hexadecimal digit";
          return false;
        }
        int value = hi;
        ++i;
        int lo = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        // Takes at most two digits: \x41 gives 4 * 16 + 1 = 65, while \x4g gives the byte 4
        // followed by a plain g.
        if (lo >= 0) value = value * 16 + lo, ++i;
        out->push_back(static_cast<char>(value));
        break;
      }
      default:
        *why = std::string("unknown escape \\") + text[i];
        return false;
    }
  }
  *why = "the quoted text has no closing quote";
  return false;
}
