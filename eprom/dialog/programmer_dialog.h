// The programmer dialog (resource 129): shows every field of the program's
// image, edits it control by control, builds templates, applies section
// presets, and reads and writes the EEPROM.
#ifndef QV_EPROM_PROGRAMMER_DIALOG_H
#define QV_EPROM_PROGRAMMER_DIALOG_H

#include <windows.h>

// Ends at once, after a warning, when no device is bound or the board holds
// neither a signed EEPROM nor a supported chip. Otherwise stays until Exit,
// Esc or the close box, and ends with the id of the control that closed it.
INT_PTR CALLBACK ProgrammerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif  // QV_EPROM_PROGRAMMER_DIALOG_H
