// Statement parsers over preprocessed tokens (internal to the compiler).
#pragma once

#include <string>

#include "rc_cursor.h"
#include "rc_model.h"

// An expression whose value must lie in [lo, hi]; `what` names it in the
// error.
int RcParseInRange(RcCursor &c, const char *what, int64_t lo, int64_t hi);

// Memory flags, LANGUAGE, CHARACTERISTICS and VERSION: accepted, ignored.
// True when one was consumed.
bool RcAcceptResourceOption(RcCursor &c);

// After `id DIALOG` / `id DIALOGEX`: the rest of the statement.
void RcParseDialog(RcCursor &c, bool extended, RcDialog *dialog);
