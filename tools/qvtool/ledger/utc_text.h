// Times as the ledger, the station log and the pages write them: UTC,
// whatever the machine's time zone.
#pragma once

#include <cstdint>
#include <string>

// seconds since 1970 as strftime's format gives them in UTC; by default
// YYYY-MM-DDTHH:MM:SSZ.
std::string UtcText(int64_t seconds, const char *format = "%Y-%m-%dT%H:%M:%SZ");
