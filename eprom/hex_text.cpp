#include "hex_text.h"

#include <cstring>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The digit's value, or -1 when c is no hexadecimal digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

uint32_t ParseHexText(const char *text) {
  if (text == nullptr) return 0;
  const char *begin = text;
  const char *end = text + std::strlen(text);
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  if (end - begin >= 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) begin += 2;

  // Unsigned arithmetic wraps by definition: the high digits shift out.
  uint32_t value = 0;
  for (const char *p = begin; p < end; ++p) {
    const int digit = HexDigit(*p);
    if (digit < 0) return 0;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}
