// The dialog font. Liberation Sans has Arial's metrics: at 11 px it gives
// exactly Windows' base units 6 x 13 of an 8-point dialog, so templates lay
// out as on Windows. Without it Helvetica stands in (noted once on stderr)
// and the base units follow its metrics, so texts still fit their controls.
#pragma once

#include <FL/Enumerations.H>

#include "layout.h"

namespace qvfltk {

struct DialogFont {
  Fl_Font face = FL_HELVETICA;
  int size = 11;        // pixels
  int lineHeight = 13;  // fl_height() of face at size
  BaseUnits base{6, 13};
};

// Finds the face once the display is open (Liberation Sans, else Helvetica).
void ChooseFace();

// The font of a dialog with a FONT statement of `pointSize` points (0 when
// none), measured on the display.
DialogFont FontForDialog(int pointSize);

// A label type that draws its text as is: no "@" symbols, and "&" prefixes
// only where the widget asks for them (buttons, labels without SS_NOPREFIX).
Fl_Labeltype PlainLabel();

}  // namespace qvfltk
