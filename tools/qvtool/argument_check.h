// The arguments as the program received them, against what was typed.
#pragma once

#include <string>

// On Windows, main's arguments come in the ANSI code page, and a character
// it lacks arrives as '?': a serial pattern "中-{n}" would put "?-1" on a
// board. Returns "" when every argument came through whole, else a one-line
// message naming the first argument that did not by its position and option
// (never its text, which may hold a password) and, unless it is --ledger's,
// the character. Elsewhere
// the arguments are the bytes typed and this always returns "".
std::string LostInArguments(int argc, char **argv);
