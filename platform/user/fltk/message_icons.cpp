/*
 * Draws the message box pictures with FLTK primitives, at fixed offsets from the top left corner
 * passed in. DrawMessageIcon picks a triangle, a cross or a lettered disc from the masked icon
 * bits, and HasMessageIcon answers beforehand whether there will be a picture.
 */
#include "message_icons.h"

#include <FL/Enumerations.H>
#include <FL/fl_draw.H>

namespace qvfltk {
namespace {

void WarningTriangle(int x, int y) {
  fl_color(fl_rgb_color(255, 221, 0));
  fl_polygon(x + 16, y + 1, x + 1, y + 29, x + 31, y + 29);
  fl_color(FL_BLACK);
  fl_loop(x + 16, y + 1, x + 1, y + 29, x + 31, y + 29);
  // The exclamation mark: a bar and a dot.
  fl_rectf(x + 15, y + 10, 3, 11);
  fl_rectf(x + 15, y + 23, 3, 3);
}

void Disc(int x, int y, Fl_Color fill, const char *glyph) {
  fl_color(fill);
  fl_pie(x + 1, y + 1, 30, 30, 0, 360);
  fl_color(FL_BLACK);
  fl_arc(x + 1, y + 1, 30, 30, 0, 360);
  fl_color(FL_WHITE);
  fl_font(FL_HELVETICA_BOLD, 20);
  fl_draw(glyph, x + 1, y + 1, 30, 30, FL_ALIGN_CENTER, nullptr, 0);
}

void ErrorCross(int x, int y) {
  fl_color(fl_rgb_color(204, 0, 0));
  fl_pie(x + 1, y + 1, 30, 30, 0, 360);
  fl_color(FL_WHITE);
  fl_line_style(FL_SOLID, 3);
  fl_line(x + 10, y + 10, x + 22, y + 22);
  fl_line(x + 22, y + 10, x + 10, y + 22);
  // The line style is shared FLTK drawing state; left at 3 pixels it would thicken lines drawn
  // later.
  fl_line_style(0);
}

}  // namespace

bool HasMessageIcon(UINT type) {
  // The icon bits form one number, not separate flags: MB_ICONEXCLAMATION (0x30) contains the bits
  // of MB_ICONHAND (0x10), so the whole masked value is compared. The cases must match
  // DrawMessageIcon's, as the layout reserves room by this answer.
  UINT icon = type & MB_ICONMASK;
  return icon == MB_ICONEXCLAMATION || icon == MB_ICONHAND || icon == MB_ICONQUESTION ||
         icon == MB_ICONASTERISK;
}

bool DrawMessageIcon(UINT type, int x, int y) {
  switch (type & MB_ICONMASK) {
    case MB_ICONEXCLAMATION:
      WarningTriangle(x, y);
      return true;
    case MB_ICONHAND:
      ErrorCross(x, y);
      return true;
    case MB_ICONQUESTION:
      Disc(x, y, fl_rgb_color(0, 70, 180), "?");
      return true;
    case MB_ICONASTERISK:
      Disc(x, y, fl_rgb_color(0, 70, 180), "i");
      return true;
  }
  return false;
}

}  // namespace qvfltk
