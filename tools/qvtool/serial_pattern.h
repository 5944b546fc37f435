// Serial patterns checked: one that would give every board one serial, and
// a serial that the ledger hands back set against the pattern and number it
// claims to come from.
#pragma once

#include <cstdint>
#include <string>

// Whether pattern numbers its serials ({n} or {n:0W}): without, two boards
// would share one.
bool PatternHasNumber(const std::string &pattern);

// Whether serial is what pattern makes of number on some date: {n} and
// {n:0W} exactly, {yyyy} four digits, {yy} {mm} {dd} two, the rest as written.
bool SerialFitsPattern(const std::string &pattern, uint64_t number, const std::string &serial);
