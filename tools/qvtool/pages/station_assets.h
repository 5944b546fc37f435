// The station page's inline style and script: constant texts, so that the
// policy's hashes of them are too.
#pragma once

extern const char kStationStyle[];
extern const char kStationScript[];
