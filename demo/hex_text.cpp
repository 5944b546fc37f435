/*
 * Turns typed text into a 32-bit number: it narrows the text to its digits, then adds them from
 * left to right, giving up with 0 at the first character that is no digit.
 */
#include "hex_text.h"

#include <string.h>

static bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The digit's value, or -1 for any other character.
static int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

DWORD ParseHexText(const char *text) {
  const char *begin = text;
  const char *end = text + strlen(text);
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  // Only one prefix comes off, and a bare "0x" leaves no digits and gives 0.
  if (end - begin >= 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) begin += 2;

  DWORD value = 0;  // unsigned: the digits beyond the eighth shift out
  for (const char *p = begin; p < end; ++p) {
    int digit = HexDigitValue(*p);
    if (digit < 0) return 0;
    // "1f" goes 0, 1, 0x1f; with nine digits, "123456789" ends as 0x23456789.
    value = (value << 4) | static_cast<DWORD>(digit);
  }
  return value;
}
