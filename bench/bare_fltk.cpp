// The reference for qvBurn's start-up time and memory: a bare FLTK window of
// the programmer dialog's size (414 x 447 dialog units with 6 x 13 base
// units: 621 x 726 pixels), shown and left to the event loop.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

int main() {
  Fl_Window window(621, 726, "bare FLTK window");
  window.end();
  window.show();
  return Fl::run();
}
