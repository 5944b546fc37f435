// The pictures of message boxes, drawn as vectors in a 32 x 32 box.
#pragma once

#include <windows.h>

namespace qvfltk {

// Draws the picture of the MB_ICON* bits of `type` at (x, y); returns false
// (drawing nothing) when the type asks for no icon.
bool DrawMessageIcon(UINT type, int x, int y);
bool HasMessageIcon(UINT type);

}  // namespace qvfltk
