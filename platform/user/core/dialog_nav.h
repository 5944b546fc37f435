// Walking a dialog's controls in template order: tab stops and groups.
#pragma once

#include <windows.h>

#include <vector>

namespace qvu {

// The first control that is visible, enabled and a WS_TABSTOP, or NULL.
HWND FirstTabStop(HWND dialog);

// The controls of `control`'s group, in order: from the nearest WS_GROUP
// control at or before it (or the first control) up to the next WS_GROUP
// control (or the last one).
std::vector<HWND> GroupOf(HWND control);

}  // namespace qvu
