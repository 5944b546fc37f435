/*
 * Works out pixel positions and sizes by plain arithmetic on the arguments, with no stored state.
 * Font metrics become base units, which DialogUnitsToBox uses to scale controls, with MulDiv doing
 * the rounding. LayOutMessage yields boxes relative to a message box's client area; CentredOn then
 * places that area and ends in KeptOnScreen.
 */
#include "layout.h"

namespace qvfltk {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The 64-bit product cannot overflow. Moving the divisor's sign to the product leaves one
  // rounding rule: -5 * 1 / 2 gives -((5 + 1) / 2) = -3.
  long long p = static_cast<long long>(a) * b;
  long long q = c;
  if (q < 0) {
    p = -p;
    q = -q;
  }
  long long half = q / 2;
  return static_cast<int>(p >= 0 ? (p + half) / q : -((-p + half) / q));
}

int FontPixels(int pointSize) {
  return MulDiv(pointSize > 0 ? pointSize : 10, 96, 72);
}

BaseUnits BaseUnitsFromMetrics(int alphabetWidth, int lineHeight) {
  // Windows averages over the 52 letters, rounding to nearest.
  return BaseUnits{(alphabetWidth / 26 + 1) / 2, lineHeight};
}

Box DialogUnitsToBox(const RECT &du, BaseUnits base) {
  Box b;
  b.x = MulDiv(du.left, base.x, 4);
  b.y = MulDiv(du.top, base.y, 8);
  // Sizes are differences of rounded edges, so controls sharing an edge in dialog units still
  // touch in pixels: with base.x 6, left 1 and right 2 become 2 and 3, width 1.
  b.w = MulDiv(du.right, base.x, 4) - b.x;
  b.h = MulDiv(du.bottom, base.y, 8) - b.y;
  return b;
}

int ComboClosedHeight(int lineHeight) {
  return lineHeight + 8;
}

Box KeptOnScreen(Box b, const Box &screen, const Frame &frame) {
  Box room{screen.x + frame.left, screen.y + frame.top, screen.w - frame.left - frame.right,
           screen.h - frame.top - frame.bottom};
  if (b.x + b.w > room.x + room.w) b.x = room.x + room.w - b.w;
  if (b.y + b.h > room.y + room.h) b.y = room.y + room.h - b.h;
  // Comes after the right and bottom edges so that a box too big for the room keeps its top left
  // corner visible.
  if (b.x < room.x) b.x = room.x;
  if (b.y < room.y) b.y = room.y;
  return b;
}

Box CentredOn(const Box &on, int w, int h, const Box &screen, const Frame &frame) {
  Box b{on.x + (on.w - w) / 2, on.y + (on.h - h) / 2, w, h};
  return KeptOnScreen(b, screen, frame);
}

}  // namespace qvfltk

namespace qvfltk {

MessageLayout LayOutMessage(int textWidth, int textHeight, bool icon, int buttonCount) {
  const int margin = 12, iconGap = 12, buttonGap = 6, rowGap = 16, minTextWidth = 60;
  if (buttonCount < 1) buttonCount = 1;
  if (buttonCount > 3) buttonCount = 3;
  MessageLayout m;
  int textX = margin + (icon ? kMessageIconSize + iconGap : 0);
  int contentHeight = textHeight;
  if (icon && kMessageIconSize > contentHeight) contentHeight = kMessageIconSize;
  if (textWidth < minTextWidth) textWidth = minTextWidth;
  // Text beside the icon is centred on it; taller text starts at its top.
  m.text = Box{textX, margin + (contentHeight - textHeight) / 2, textWidth, textHeight};
  if (icon) m.icon = Box{margin, margin, kMessageIconSize, kMessageIconSize};
  // Three buttons take 3 * 75 + 2 * 6 = 237 pixels, so with margins the box is at least 261 wide.
  int row = buttonCount * kMessageButtonWidth + (buttonCount - 1) * buttonGap;
  m.w = textX + textWidth + margin;
  if (row + 2 * margin > m.w) m.w = row + 2 * margin;
  int rowY = margin + contentHeight + rowGap;
  int rowX = (m.w - row) / 2;
  for (int i = 0; i < buttonCount; ++i)
    m.buttons[i] = Box{rowX + i * (kMessageButtonWidth + buttonGap), rowY, kMessageButtonWidth,
                       kMessageButtonHeight};
  m.h = rowY + kMessageButtonHeight + margin;
  return m;
}

}  // namespace qvfltk
