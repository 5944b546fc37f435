// Test hook: how many of the stand-in's COM objects (enumerators, monikers,
// property bags, filters) are alive now. A search that releases everything it
// received leaves the count where it found it.
#pragma once

#include "com_object.h"

inline long QvLiveComObjects() {
  return g_qvLiveComObjects.load();
}
