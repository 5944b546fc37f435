// Hexadecimal text as the dialog reads every typed number.
#pragma once

#include <windows.h>

// Reads `text` as hexadecimal from its last character to its first; digit k
// from the right weighs 16^k and the sum wraps in 32 bits, so only the last
// eight digits count. The empty text gives 0. Characters other than 0-9, A-F
// and a-f are skipped and take no place, so "0x1F" and " 1f " both give 0x1F.
DWORD ParseHexText(const char *text);
