// Hexadecimal text as the dialog reads every typed number.
#pragma once

#include <windows.h>

// Reads `text` as hexadecimal: digit k from the right end weighs 16^k and the
// sum wraps in 32 bits, so only the last eight digits count; the empty text
// gives 0. Blanks before and after the digits and one leading "0x"/"0X" are
// accepted (" 1f", "0x1f" and "1f " give 0x1f); any other character makes the
// whole text 0, so a mistyped number never becomes some unrelated one. qvBurn
// reads its fields by the same rule.
DWORD ParseHexText(const char *text);
