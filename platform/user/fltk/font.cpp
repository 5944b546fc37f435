/*
 * Chooses the face for dialogs, measures it and supplies a label type that draws plain text.
 * FontForDialog makes sure the face is chosen, then selects it at the pixel size and reads its
 * metrics. The face and the label registration are kept in globals, so each is set up once.
 */
#include "font.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <stdio.h>
#include <string.h>

namespace qvfltk {
namespace {

const char kFaceName[] = "Liberation Sans";
const Fl_Labeltype kPlainLabel = FL_FREE_LABELTYPE;

Fl_Font g_face = FL_HELVETICA;
bool g_faceChosen = false;
bool g_labelRegistered = false;

void DrawPlain(const Fl_Label *label, int x, int y, int w, int h, Fl_Align align) {
  fl_font(label->font, label->size);
  fl_color(static_cast<Fl_Color>(label->color));
  fl_draw(label->value, x, y, w, h, align, label->image, 0);
}

void MeasurePlain(const Fl_Label *label, int &w, int &h) {
  // fl_measure uses the current font, so it must be set first. The final 0 turns "@" symbols off,
  // matching DrawPlain.
  fl_font(label->font, label->size);
  fl_measure(label->value, w, h, 0);
}

}  // namespace

void ChooseFace() {
  if (g_faceChosen) return;
  g_faceChosen = true;
  int count = Fl::set_fonts(nullptr);
  for (int i = 0; i < count; ++i) {
    int attributes = 0;
    const char *name = Fl::get_font_name(static_cast<Fl_Font>(i), &attributes);
    // Attributes of 0 mean the regular face, which keeps bold and italic variants out.
    if (name && attributes == 0 && strcmp(name, kFaceName) == 0) {
      g_face = static_cast<Fl_Font>(i);
      return;
    }
  }
  fprintf(stderr,
          "qv: font \"%s\" not found (Debian package fonts-liberation); dialogs use Helvetica "
          "and may not match their Windows layout\n",
          kFaceName);
}

DialogFont FontForDialog(int pointSize) {
  ChooseFace();
  DialogFont f;
  f.face = g_face;
  f.size = FontPixels(pointSize);
  fl_font(f.face, f.size);
  f.lineHeight = fl_height();
  // The width of all 52 letters is rounded to whole pixels; fl_width and fl_height both measure
  // the font selected just above.
  f.base = BaseUnitsFromMetrics(
      static_cast<int>(fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 0.5),
      f.lineHeight);
  return f;
}

Fl_Labeltype PlainLabel() {
  if (!g_labelRegistered) {
    Fl::set_labeltype(kPlainLabel, DrawPlain, MeasurePlain);
    g_labelRegistered = true;
  }
  return kPlainLabel;
}

}  // namespace qvfltk
