// Pixel geometry of dialogs and their controls, computed the way Win32 does
// from dialog units and the dialog font's base units. Pure functions: no
// display needed, so the rules are testable on their own.
#pragma once

#include <windows.h>

namespace qvfltk {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

struct BaseUnits {
  int x = 0, y = 0;
};

// a * b / c rounded half away from zero, as Win32's MulDiv; -1 when c is 0.
int MulDiv(int a, int b, int c);

// The pixel size of a dialog font of `pointSize` points at 96 dpi (8 -> 11).
// No FONT statement (0) stands for the 10-point system font.
int FontPixels(int pointSize);

// Base units from the font's metrics, as Windows measures them: the width of
// "A".."Z" "a".."z" together, and the font's line height.
BaseUnits BaseUnitsFromMetrics(int alphabetWidth, int lineHeight);

// A rectangle in dialog units (left, top, right, bottom) as a pixel box.
Box DialogUnitsToBox(const RECT &du, BaseUnits base);

// A drop-down list's closed height: the selection field is one text line
// plus its frame and margins; the template's height is the dropped list's.
int ComboClosedHeight(int lineHeight);

// What a window manager's frame adds around a window's client area. FLTK
// itself moves a bordered window so that at least {1, 20, 1, 1} of frame
// stays on the screen; placing windows by the same rule keeps it from
// moving them after we placed them.
struct Frame {
  int left = 0, top = 0, right = 0, bottom = 0;
};
const Frame kFltkMinimalFrame = {1, 20, 1, 1};

// Moves client box `b` onto `screen`, its frame included, as far as it fits
// (left and top edges win).
Box KeptOnScreen(Box b, const Box &screen, const Frame &frame = Frame());

// A w x h client box centred on `on`, then kept on the screen.
Box CentredOn(const Box &on, int w, int h, const Box &screen, const Frame &frame = Frame());

}  // namespace qvfltk

namespace qvfltk {

// A message box's geometry from its text block (already wrapped), whether
// it shows an icon and how many buttons it has, in the proportions of
// Windows' classic message box: 32-pixel icon, 75 x 23 buttons.
struct MessageLayout {
  int w = 0, h = 0;  // client size
  Box icon, text;
  Box buttons[3];
};
const int kMessageIconSize = 32;
const int kMessageButtonWidth = 75, kMessageButtonHeight = 23;
MessageLayout LayOutMessage(int textWidth, int textHeight, bool icon, int buttonCount);

}  // namespace qvfltk
