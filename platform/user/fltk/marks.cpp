#include "marks.h"

#include <FL/Enumerations.H>
#include <FL/fl_draw.H>

namespace qvfltk {
namespace {

const Fl_Color kShadow = fl_rgb_color(128, 128, 128);
const Fl_Color kDarkShadow = fl_rgb_color(64, 64, 64);
const Fl_Color kLight = fl_rgb_color(223, 223, 223);

}  // namespace

void DrawCheckMark(int x, int y, bool checked, bool enabled) {
  const int s = kCheckMarkSize;
  fl_color(enabled ? FL_WHITE : FL_BACKGROUND_COLOR);
  fl_rectf(x + 2, y + 2, s - 4, s - 4);
  fl_color(kShadow);  // outer edge: shadow above and left, highlight below and right
  fl_xyline(x, y, x + s - 2);
  fl_yxline(x, y, y + s - 2);
  fl_color(FL_WHITE);
  fl_xyline(x, y + s - 1, x + s - 1);
  fl_yxline(x + s - 1, y, y + s - 1);
  fl_color(kDarkShadow);  // inner edge
  fl_xyline(x + 1, y + 1, x + s - 3);
  fl_yxline(x + 1, y + 1, y + s - 3);
  fl_color(kLight);
  fl_xyline(x + 1, y + s - 2, x + s - 2);
  fl_yxline(x + s - 2, y + 1, y + s - 2);
  if (!checked) return;
  // The tick: seven columns, three pixels tall, down two and up four.
  fl_color(enabled ? FL_BLACK : kShadow);
  static const int kDrop[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i) fl_yxline(x + 3 + i, y + 3 + kDrop[i], y + 5 + kDrop[i]);
}

void DrawRadioMark(int x, int y, bool checked, bool enabled) {
  const int s = kRadioMarkSize;
  fl_color(enabled ? FL_WHITE : FL_BACKGROUND_COLOR);
  fl_pie(x + 1, y + 1, s - 2, s - 2, 0, 360);
  fl_color(kShadow);  // upper left half of the outer ring
  fl_arc(x, y, s, s, 45, 225);
  fl_color(FL_WHITE);
  fl_arc(x, y, s, s, 225, 405);
  fl_color(kDarkShadow);
  fl_arc(x + 1, y + 1, s - 2, s - 2, 45, 225);
  fl_color(kLight);
  fl_arc(x + 1, y + 1, s - 2, s - 2, 225, 405);
  if (!checked) return;
  fl_color(enabled ? FL_BLACK : kShadow);
  fl_pie(x + 4, y + 4, 4, 4, 0, 360);
}

}  // namespace qvfltk
