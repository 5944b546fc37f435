// Internal to appframe: the resource ids every program's resource.h gives its
// frame resources (the same numbers in both programs).
#pragma once

#include <windows.h>

enum : WORD {
  kFrameTitleString = 103,   // main window title
  kFrameAboutCommand = 104,  // menu: Help / About ...
  kFrameExitCommand = 105,   // menu: File / Exit
  kFrameHelloString = 106,   // text painted by the main window
  kFrameIcon = 107,          // class icon, About box icon
  kFrameSmallIcon = 108,     // class small icon; may be absent
  kFrameClassString = 109,   // window class name
  kFrameMenu = 109,
};

// Every string buffer of the frame: at most 99 characters and the terminator.
const int kFrameStringSize = 100;
