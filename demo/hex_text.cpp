#include "hex_text.h"

#include <string.h>

static int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

DWORD ParseHexText(const char *text) {
  DWORD value = 0;
  DWORD weight = 1;  // 16^k; wraps to 0 after eight digits, so older digits drop out
  for (size_t i = strlen(text); i > 0; --i) {
    int digit = HexDigitValue(text[i - 1]);
    if (digit < 0) continue;
    value += weight * static_cast<DWORD>(digit);
    weight <<= 4;
  }
  return value;
}
