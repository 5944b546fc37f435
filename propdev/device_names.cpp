/*
 * Supplies the capture filter names to search for, and picks the registry's name when it can be
 * read, else the default.
 */
#include "device_names.h"

#include <string.h>

#include "registry_names.h"

const char kDefaultCaptureName[] = "USB 6250 Video";

const char *const kKnownCaptureNames[] = {
    "USB 6200 Video", "USB 6201 Video", "USB 6100 Camera", "USB 6101 Camera",
    "USB 6270 Video", "USB 6271 Video", "USB 6260 Video",  "USB 6261 Video",
    "USB 6250 Video", "USB 6251 Video", "USB 6150 Camera", "USB 6151 Camera",
};
static_assert(sizeof(kKnownCaptureNames) / sizeof(kKnownCaptureNames[0]) == kKnownCaptureNameCount,
              "known name table size");

void ResolveCaptureSourceName(char *name) {
  // sizeof counts the terminating zero, so the copy is 15 bytes for 14 characters and `name` ends
  // properly.
  if (!ReadCaptureSourceName(name, nullptr))
    memcpy(name, kDefaultCaptureName, sizeof kDefaultCaptureName);
}
