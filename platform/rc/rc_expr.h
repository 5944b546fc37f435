// Numeric expressions over tokens. Script expressions are rc's: | ^ & + -
// * / % with C precedence, unary - and ~, parentheses, 32-bit two's
// complement. Preprocessor expressions are C's #if expressions in 64 bits,
// where names left after macro expansion count 0.
#pragma once

#include <stdint.h>

#include "rc_cursor.h"

// The value of a Number token (decimal, 0x hex, leading-0 octal, u/l
// suffixes); numbers wider than 32 bits are an error.
uint32_t RcNumberValue(const RcToken &t);

int32_t RcEvalScript(RcCursor &c);
int64_t RcEvalPreprocessor(RcCursor &c);

// A style: terms joined by '|', each a number, a name or a parenthesised
// expression, optionally preceded by NOT. Terms apply left to right to
// `start`: plain terms set their bits, NOT terms clear them.
uint32_t RcEvalStyle(RcCursor &c, uint32_t start);
