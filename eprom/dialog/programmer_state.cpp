/*
 * Provides the single storage behind the header's two extern declarations.
 */
#include "programmer_state.h"

ConfigImage g_image;
ImageSizes g_imageSizes;
