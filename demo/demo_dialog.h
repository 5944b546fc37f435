// The demo dialog (resource 102): custom properties, I2C device selection and
// transfers, GPIO and the driver's property pages, all on g_pDevice.
#pragma once

#include <windows.h>

// Handles WM_INITDIALOG (ends the dialog at once, with a warning, when no
// device is bound) and WM_COMMAND, dispatched on the control id alone: every
// notification of an edit with a handler runs it, focus changes included.
// Returns TRUE for what it handles, FALSE otherwise.
INT_PTR CALLBACK DemoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
