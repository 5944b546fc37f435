// The programmer's one way of telling the user something: a warning box that
// waits for OK. Every failure of the programmer ends up here.
#ifndef QV_EPROM_WARNINGS_H
#define QV_EPROM_WARNINGS_H

#include <windows.h>

#include "config_image.h"

// Caption of every box the programmer shows.
extern const char kProgrammerTitle[];

// A modal warning box owned by owner, with one OK button.
void ShowWarning(HWND owner, const char *text);

// Checks the image; on the first fault shows its message (owned by owner) and
// returns false. A passing image returns true without a word.
bool ValidateImage(HWND owner, const ConfigImage &image);

#endif  // QV_EPROM_WARNINGS_H
