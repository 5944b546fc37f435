// GET /: the line page as the server draws it at now (seconds since the
// epoch), every ledger text escaped; its script (line_script.cpp) then keeps
// it live from /api/line, drawing the same markup.
#pragma once

#include <cstdint>

#include "http_routes.h"
#include "ledger_store.h"

extern const char kLineScript[];

HtmlPage LinePage(const LineReport &report, int64_t now);

// The chart's bar for n boards when the busiest hour had max: of 64 px,
// rounded, at least 1 px for any board.
int BarHeight(int64_t n, int64_t max);
