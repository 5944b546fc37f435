// The process entry of a program on Linux: what the Windows start-up code
// does before it calls WinMain. The command line is the text after the
// program name, rebuilt from the arguments (quoted where they hold blanks).
#include <windows.h>

#include <string>

#include "backend.h"
#include "fltk_backend.h"

int main(int argc, char **argv) {
  QvSetScreenBackend(QvFltkBackend);
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i > 1) line += ' ';
    if (arg.empty() || arg.find_first_of(" \t\"") != std::string::npos) {
      line += '"';
      for (char c : arg) {
        if (c == '"') line += '\\';
        line += c;
      }
      line += '"';
    } else {
      line += arg;
    }
  }
  // Started as from a desktop shortcut: a normal window.
  return WinMain(GetModuleHandleA(nullptr), nullptr, &line[0], SW_SHOWNORMAL);
}
