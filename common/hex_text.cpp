#include "hex_text.h"

#include <cstring>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The digits of text: blanks around them and one "0x" taken off. False when
// anything but digits is left, or a prefix has no digits after it.
bool DigitSpan(const char *text, const char **begin, const char **end) {
  const char *b = text;
  const char *e = text + std::strlen(text);
  while (b < e && IsBlank(*b)) ++b;
  while (e > b && IsBlank(e[-1])) --e;
  bool prefixed = false;
  if (e - b >= 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
    b += 2;
    prefixed = true;
  }
  *begin = b;
  *end = e;
  if (prefixed && b == e) return false;
  for (const char *p = b; p < e; ++p) {
    if (HexDigitValue(*p) < 0) return false;
  }
  return true;
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlankText(const char *text) {
  if (text == nullptr) return true;
  while (IsBlank(*text)) ++text;
  return *text == '\0';
}

bool IsHexNumber(const char *text) {
  const char *begin;
  const char *end;
  return text == nullptr || DigitSpan(text, &begin, &end);
}

uint32_t ParseHexText(const char *text) {
  const char *begin;
  const char *end;
  if (text == nullptr || !DigitSpan(text, &begin, &end)) return 0;
  // Unsigned arithmetic wraps by definition: the high digits shift out.
  uint32_t value = 0;
  for (const char *p = begin; p < end; ++p) {
    value = (value << 4) | static_cast<uint32_t>(HexDigitValue(*p));
  }
  return value;
}
