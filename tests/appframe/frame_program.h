// The program whose frame resources a frame test binary is linked with. Each
// binary links one frame_program_*.cpp beside that program's resource script;
// that file also supplies the program's About dialog id (g_wAboutDialogId).
#pragma once

struct FrameProgram {
  const char *title;      // string 103, the hidden window's title
  const char *className;  // string 109
  const char *iconFile;   // icon 107, relative to the source tree
  const char *aboutText;  // the About box's text
};

extern const FrameProgram kFrameProgram;
