/*
 * Copies text while spelling out control codes as visible escapes. Bytes below 0x80 are judged
 * alone; from there on Utf8Length finds how many bytes form one character, so that it is escaped
 * or copied whole.
 */
#include "shown_text.h"

#include <cstdio>

namespace {

// Callers pass codes up to 0x9F, so two digits do: 0x1B gives \x1b.
void Escape(unsigned code, std::string *out) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", code);
  *out += text;
}

// The length of the UTF-8 character at text[at] (its code in *code), or 0
// when the bytes there are not one.
size_t Utf8Length(const std::string &text, size_t at, unsigned *code) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  unsigned value = 0;
  // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  // A character cut off by the end of the text counts as none, and its bytes are then handled one
  // by one.
  if (at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  *code = value;
  return length;
}

}  // namespace

std::string ShownText(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      Escape(c, &out);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += text[i++];
      continue;
    }
    unsigned code = 0;
    const size_t length = Utf8Length(text, i, &code);
    if (length == 0) {
      // Not UTF-8: 0x80-0x9F is C1 to an 8-bit terminal.
      if (c <= 0x9F) Escape(c, &out);
      else out += text[i];
      ++i;
    } else if (code >= 0x80 && code <= 0x9F) {
      // The code is shown, not the bytes: C2 9B becomes a single \x9b, as a stray 9B does.
      Escape(code, &out);
      i += length;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}
