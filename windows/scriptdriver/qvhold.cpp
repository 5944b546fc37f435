// qvhold: sits in the Wine prefix doing nothing, as one more process on the
// desktop. Wine closes a desktop (and its explorer.exe) a second after its
// last program ends and starts it again, about 0.2 s, for the next one; with
// this process alive between runs the desktop stays up. It ends with the
// wineserver.
#include <windows.h>

int main() {
  GetDesktopWindow();  // joins the desktop, starting it if it is not up yet
  for (;;) Sleep(INFINITE);
}
