// The programmer's whole state: the one configuration image and the size
// bookkeeping beside it, both program-wide (static storage, all zero at
// start). The dialog and everything it calls work on them in place.
#ifndef QV_EPROM_PROGRAMMER_STATE_H
#define QV_EPROM_PROGRAMMER_STATE_H

#include "config_image.h"
#include "string_area.h"

extern ConfigImage g_image;
extern ImageSizes g_imageSizes;

#endif  // QV_EPROM_PROGRAMMER_STATE_H
