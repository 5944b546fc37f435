#include "statics.h"

#include <windows.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

namespace qvfltk {
namespace {

const Fl_Color kShadow = fl_rgb_color(128, 128, 128);
const Fl_Color kHighlight = FL_WHITE;
const Fl_Color kDarkShadow = FL_BLACK;

// Background behind a control: its window's colour.
void EraseBehind(const Fl_Widget *w) {
  const Fl_Widget *under = w->window() ? static_cast<const Fl_Widget *>(w->window()) : w;
  fl_color(under->color());
  fl_rectf(w->x(), w->y(), w->w(), w->h());
}

// Two offset outlines: the etched look of Windows' frames and group boxes.
void EtchedRect(int x, int y, int w, int h) {
  fl_color(kShadow);
  fl_rect(x, y, w - 1, h - 1);
  fl_color(kHighlight);
  fl_rect(x + 1, y + 1, w - 1, h - 1);
}

}  // namespace

void DrawDisabledText(const char *text, int x, int y, int w, int h, Fl_Align align) {
  fl_color(kHighlight);
  fl_draw(text, x + 1, y + 1, w, h, align, nullptr, 0);
  fl_color(kShadow);
  fl_draw(text, x, y, w, h, align, nullptr, 0);
}

LabelWidget::LabelWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  box(FL_NO_BOX);
}

void LabelWidget::SetStyle(unsigned long style) {
  if (style == style_) return;
  style_ = style;
  redraw();
}

void LabelWidget::draw() {
  EraseBehind(this);
  int X = x(), Y = y(), W = w(), H = h();
  switch (style_ & SS_TYPEMASK) {
    case SS_BLACKRECT:
      fl_color(kDarkShadow);
      fl_rectf(X, Y, W, H);
      return;
    case SS_GRAYRECT:
      fl_color(kShadow);
      fl_rectf(X, Y, W, H);
      return;
    case SS_WHITERECT:
      fl_color(kHighlight);
      fl_rectf(X, Y, W, H);
      return;
    case SS_BLACKFRAME:
      fl_color(kDarkShadow);
      fl_rect(X, Y, W, H);
      return;
    case SS_GRAYFRAME:
      fl_color(kShadow);
      fl_rect(X, Y, W, H);
      return;
    case SS_WHITEFRAME:
      fl_color(kHighlight);
      fl_rect(X, Y, W, H);
      return;
    case SS_ETCHEDFRAME:
      EtchedRect(X, Y, W, H);
      return;
    case SS_ETCHEDHORZ:
      EtchedRect(X, Y, W, 2);
      return;
    case SS_ETCHEDVERT:
      EtchedRect(X, Y, 2, H);
      return;
  }
  if (style_ & SS_SUNKEN) {
    fl_color(kShadow);
    fl_xyline(X, Y, X + W - 1);
    fl_yxline(X, Y, Y + H - 1);
    fl_color(kHighlight);
    fl_xyline(X, Y + H - 1, X + W - 1);
    fl_yxline(X + W - 1, Y, Y + H - 1);
  }
  const char *text = label();
  if (!text || !*text) return;
  fl_font(labelfont(), labelsize());
  int align = FL_ALIGN_TOP | FL_ALIGN_INSIDE;
  switch (style_ & SS_TYPEMASK) {
    case SS_CENTER:
      align |= FL_ALIGN_CENTER;
      break;  // horizontal centre: no LEFT/RIGHT bit
    case SS_RIGHT:
      align |= FL_ALIGN_RIGHT;
      break;
    default:
      align |= FL_ALIGN_LEFT;
  }
  // Windows wraps SS_LEFT/CENTER/RIGHT at word breaks; a one-line static
  // whose text is a little wider here would lose its last word, so only
  // statics with room for a second line wrap.
  bool simple = (style_ & SS_TYPEMASK) == SS_SIMPLE || (style_ & SS_TYPEMASK) == SS_LEFTNOWORDWRAP;
  bool wrap = !simple && H >= 2 * fl_height();
  if (wrap) align |= FL_ALIGN_WRAP;
  char savedPrefix = fl_draw_shortcut;
  fl_draw_shortcut = (style_ & SS_NOPREFIX) ? 0 : 1;
  // A one-line text a few pixels wider than on Windows runs on into the
  // free space beside it rather than losing its last letters.
  if (wrap || !window())
    fl_push_clip(X, Y, W, H);
  else
    fl_push_clip(0, Y, window()->w(), H);
  if (active_r()) {
    fl_color(labelcolor());
    fl_draw(text, X, Y, W, H, static_cast<Fl_Align>(align), nullptr, 0);
  } else {
    DrawDisabledText(text, X, Y, W, H, static_cast<Fl_Align>(align));
  }
  fl_pop_clip();
  fl_draw_shortcut = savedPrefix;
}

void IconWidget::SetImage(Fl_RGB_Image *image) {
  image_ = image;
  redraw();
}

void IconWidget::draw() {
  EraseBehind(this);
  if (image_) image_->draw(x(), y());
}

void GroupBoxWidget::draw() {
  fl_font(labelfont(), labelsize());
  int textHeight = fl_height();
  int top = y() + textHeight / 2;
  EtchedRect(x(), top, w(), h() - (top - y()));
  const char *text = label();
  if (!text || !*text) return;
  // The caption sits on the frame, indented and on the dialog's colour.
  char savedPrefix = fl_draw_shortcut;
  fl_draw_shortcut = 1;
  int tw = 0, th = 0;
  fl_measure(text, tw, th, 0);
  const int indent = 8, pad = 2;
  int tx = x() + indent;
  int room = w() - indent * 2;
  if (tw > room) tw = room > 0 ? room : 0;
  fl_color(window() ? window()->color() : color());
  fl_rectf(tx - pad, y(), tw + 2 * pad, textHeight);
  fl_push_clip(tx, y(), tw, textHeight);
  const Fl_Align align = static_cast<Fl_Align>(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
  if (active_r()) {
    fl_color(labelcolor());
    fl_draw(text, tx, y(), tw, textHeight, align, nullptr, 0);
  } else {
    DrawDisabledText(text, tx, y(), tw, textHeight, align);
  }
  fl_pop_clip();
  fl_draw_shortcut = savedPrefix;
}

}  // namespace qvfltk
