// Internal to propdev: the capture filter names the library looks for.
#pragma once

#include <stddef.h>

// Every name buffer of the library, terminator included.
constexpr int kNameBufferSize = 260;

// Tried when the registry names no capture filter.
extern const char kDefaultCaptureName[];

// Tried in this order when the wanted name is not found.
constexpr size_t kKnownCaptureNameCount = 12;
extern const char *const kKnownCaptureNames[kKnownCaptureNameCount];

// Fills `name` (kNameBufferSize bytes) with the registry's "DSName", or with
// the default name when that cannot be read.
void ResolveCaptureSourceName(char *name);
