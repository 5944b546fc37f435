// One script command carried out on the program's real windows through real
// messages, the user's way wherever Win32 has one: posted mouse clicks and
// characters, WM_NEXTDLGCTL for the focus, keys through the dialog's own
// keyboard handling, the close box as WM_SYSCOMMAND. Anything that may open
// a modal window is posted, never sent. The checks before acting (and their
// messages) are the headless backend's.
#pragma once

#include <windows.h>

#include <string>

#include "headless/script_parser.h"

// Prints `ctl` lines for show, and `error LINE: why` when the command
// cannot act.
void RunCommand(const QvScriptCommand &command, HWND active, int line);

// The close box of `window`; false when it has none.
bool PressCloseBox(HWND window);
