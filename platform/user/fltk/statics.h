// Widgets that only show something: static texts and frames, icons and
// group boxes. They take no events (a group box lies over the controls it
// frames) and paint their own background, as Windows' statics do.
#pragma once

#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>

namespace qvfltk {

// SS_LEFT / SS_CENTER / SS_RIGHT text drawn from the control's top-left
// corner, without FLTK's label inset; it wraps only when the control is at
// least two lines tall. Also the SS_ rectangles, frames and etched lines.
class LabelWidget : public Fl_Widget {
 public:
  LabelWidget(int x, int y, int w, int h);
  void SetStyle(unsigned long style);  // SS_* bits of the control
  int handle(int) override { return 0; }

 protected:
  void draw() override;

 private:
  unsigned long style_ = 0;
};

// SS_ICON: the image at the control's top-left corner (Windows sizes the
// control to the icon).
class IconWidget : public Fl_Widget {
 public:
  IconWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  void SetImage(Fl_RGB_Image *image);  // not owned; NULL shows nothing
  int handle(int) override { return 0; }

 protected:
  void draw() override;

 private:
  Fl_RGB_Image *image_ = nullptr;
};

// BS_GROUPBOX: an etched frame whose top edge runs through the middle of
// the caption line, the caption drawn on it. Not a container.
class GroupBoxWidget : public Fl_Widget {
 public:
  GroupBoxWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  int handle(int) override { return 0; }

 protected:
  void draw() override;
};

// Text as Windows draws a disabled control's: grey with a white relief.
void DrawDisabledText(const char *text, int x, int y, int w, int h, Fl_Align align);

}  // namespace qvfltk
