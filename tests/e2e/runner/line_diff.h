// A unified diff of two texts, line by line, for the runner's failure
// messages: "-" lines are expected and missing, "+" lines came instead.
#pragma once

#include <string>

// "" when the texts are equal; otherwise hunks with `context` lines of
// context, headed "--- expected/NAME" and "+++ actual/NAME". A missing final
// newline counts as a difference and is said so.
std::string UnifiedDiff(const std::string &expected, const std::string &actual,
                        const std::string &name, int context = 3);
