// What "Write EPROM" checks after validation and before anything goes to the
// part: that the dialog shows what the image holds. A typed text that is not
// a number was stored as 0, and a string that did not fit was cut or dropped,
// while the edit still shows what was typed; writing then would put on the
// part something other than what the user sees.
#pragma once

#include <windows.h>

#include "config_image.h"

// True when every hexadecimal edit holds a number and every string edit shows
// exactly its slot's text. Otherwise warns about the first field that does
// not, named by its label, in the dialog's order, and returns false.
bool DialogShowsImage(HWND dialog, const ConfigImage &image);
