// The programmer's whole state: the one configuration image and the size
// bookkeeping beside it, both program-wide (static storage, all zero at
// start). The dialog and everything it calls work on them in place.
#pragma once

#include "config_image.h"
#include "string_area.h"

extern ConfigImage g_image;
extern ImageSizes g_imageSizes;
