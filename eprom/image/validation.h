// The fixed checks an image must pass before it is trusted or written.
#ifndef QV_EPROM_VALIDATION_H
#define QV_EPROM_VALIDATION_H

#include "config_image.h"

// Runs the checks in their fixed order and returns the message of the first
// one that fails (a static string, shown to the user as it is), or nullptr
// when the image passes. Never changes the image. Fields outside the checks
// (IDs, flags, audio codes, brightness, video standard, gains, string
// contents and the string map) are not looked at.
const char *FirstValidationFault(const ConfigImage &img);

#endif  // QV_EPROM_VALIDATION_H
