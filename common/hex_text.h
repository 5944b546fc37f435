// Reading the bare hexadecimal numbers typed into the dialogs and given on the
// command line. Shared by both programs, the command-line tool and the
// stand-in's text parsers.
#pragma once

#include <cstdint>

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other
// character.
int HexDigitValue(char c);

// Whether text holds nothing but blanks (space, tab), or nothing at all: a
// field left empty, as far as the user can see.
bool IsBlankText(const char *text);

// Whether text is a hexadecimal number as typed: blanks (space, tab) around
// it, one leading "0x" or "0X", then at least one digit and nothing else. The
// empty text (and a text of blanks only) counts too: it reads as 0. Any
// number of digits is accepted; ParseHexText keeps the last eight.
bool IsHexNumber(const char *text);

// Reads text as an unsigned hexadecimal number. The digits 0-9, A-F and a-f
// count from the right end, the last digit weighing 1; the sum wraps in 32
// bits, so only the last eight digits count. Empty text (and a null pointer)
// reads as 0.
//
// For anything else typed into an edit: blanks before and after the digits
// are ignored and one leading "0x" or "0X" is accepted, so " 1f", "0x1f" and
// "1f " all read as 0x1f. Any other character (a sign, a blank between
// digits, a letter beyond f) makes the whole text read as 0; callers that act
// on a typed number check IsHexNumber first, so such a text never reaches the
// part or the driver.
uint32_t ParseHexText(const char *text);
