// Reading the bare hexadecimal numbers typed into the dialogs.
#ifndef QV_EPROM_HEX_TEXT_H
#define QV_EPROM_HEX_TEXT_H

#include <cstdint>

// Reads text as an unsigned hexadecimal number. The digits 0-9, A-F and a-f
// count from the right end, the last digit weighing 1; the sum wraps in 32
// bits, so only the last eight digits count. Empty text (and a null pointer)
// reads as 0.
//
// For anything else typed into an edit: blanks (space, tab) before and after
// the digits are ignored and one leading "0x" or "0X" is accepted, so " 1f",
// "0x1f" and "1f " all read as 0x1f. Any other character (a sign, a blank
// between digits, a letter beyond f) makes the whole text read as 0, so a
// mistyped value never turns into some unrelated number.
uint32_t ParseHexText(const char *text);

#endif  // QV_EPROM_HEX_TEXT_H
