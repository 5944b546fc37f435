#include "layout.h"

#include <gtest/gtest.h>

#include <stdlib.h>

namespace qvfltk {
namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroLikeWin32) {
  struct Case {
    int a, b, c, want;
  };
  static const Case kCases[] = {
      {13, 13, 8, 21},    // 21.125
      {12, 13, 8, 20},    // 19.5 rounds up
      {-12, 13, 8, -20},  // and down below zero
      {7, 6, 4, 11},      // 10.5
      {414, 6, 4, 621},  {447, 13, 8, 726}, {5, 1, -2, -3}, {1, 1, 0, -1},
  };
  for (const Case &c : kCases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(BaseUnits, LiberationSansElevenPixelsGivesWindowsSixByThirteen) {
  // The 52 letters of Liberation Sans at 11 px measure 334 pixels.
  BaseUnits b = BaseUnitsFromMetrics(334, 13);
  EXPECT_EQ(b.x, 6);
  EXPECT_EQ(b.y, 13);
  EXPECT_EQ(FontPixels(8), 11);
  EXPECT_EQ(FontPixels(0), 13);  // no FONT statement: the 10-point system font
}

TEST(DialogUnits, TemplateRectanglesBecomePixelBoxes) {
  const BaseUnits base{6, 13};
  struct Case {
    RECT du;
    Box want;
  };
  static const Case kCases[] = {
      {{0, 0, 414, 447}, {0, 0, 621, 726}},     // the programmer dialog
      {{0, 0, 293, 206}, {0, 0, 440, 335}},     // the demo dialog
      {{206, 37, 227, 51}, {309, 60, 32, 23}},  // its device address edit
      {{157, 40, 199, 48}, {236, 65, 63, 13}},  // and its label
  };
  for (const Case &c : kCases) {
    Box b = DialogUnitsToBox(c.du, base);
    EXPECT_EQ(b.x, c.want.x);
    EXPECT_EQ(b.y, c.want.y);
    EXPECT_EQ(b.w, c.want.w);
    EXPECT_EQ(b.h, c.want.h);
  }
}

TEST(Placement, CentresAndKeepsOnScreen) {
  const Box screen{0, 0, 1024, 768};
  Box b = CentredOn(Box{100, 100, 400, 300}, 200, 100, screen);
  EXPECT_EQ(b.x, 200);
  EXPECT_EQ(b.y, 200);
  // An owner near the corner: the box is pushed back onto the screen.
  b = CentredOn(Box{900, 700, 100, 50}, 300, 200, screen);
  EXPECT_EQ(b.x, 724);
  EXPECT_EQ(b.y, 568);
  // Larger than the screen: the top-left corner stays visible.
  b = KeptOnScreen(Box{-50, 10, 2000, 100}, screen);
  EXPECT_EQ(b.x, 0);
  EXPECT_EQ(b.y, 10);
  // With a frame, the frame stays on the screen too.
  b = KeptOnScreen(Box{0, 0, 200, 100}, screen, kFltkMinimalFrame);
  EXPECT_EQ(b.x, 1);
  EXPECT_EQ(b.y, 20);
  b = KeptOnScreen(Box{900, 700, 200, 100}, screen, kFltkMinimalFrame);
  EXPECT_EQ(b.x, 1024 - 1 - 200);
  EXPECT_EQ(b.y, 768 - 1 - 100);
}

TEST(MessageLayout, IconTextAndButtonsDoNotOverlap) {
  MessageLayout m = LayOutMessage(200, 13, true, 1);
  EXPECT_GE(m.text.x, m.icon.x + m.icon.w);
  EXPECT_GE(m.buttons[0].y, m.icon.y + m.icon.h);
  EXPECT_LE(abs(2 * m.buttons[0].x + m.buttons[0].w - m.w), 1);  // centred
  EXPECT_LE(m.text.x + m.text.w, m.w);
  EXPECT_LE(m.buttons[0].y + m.buttons[0].h, m.h);
  // One short line sits level with the middle of the icon.
  EXPECT_EQ(m.text.y, m.icon.y + (kMessageIconSize - 13) / 2);

  // Three buttons and a tiny text: the box grows to the button row.
  m = LayOutMessage(5, 13, false, 3);
  EXPECT_GE(m.buttons[0].x, 0);
  EXPECT_LE(m.buttons[2].x + m.buttons[2].w, m.w);
  EXPECT_GE(m.buttons[1].x, m.buttons[0].x + m.buttons[0].w);
  EXPECT_GE(m.buttons[2].x, m.buttons[1].x + m.buttons[1].w);
}

}  // namespace
}  // namespace qvfltk
