// The demo dialog's warnings and the checks that raise them. Every warning is
// a message box owned by the dialog with the demo's caption, the warning icon
// and one OK button; it returns when the user has answered.
#pragma once

#include <windows.h>

void ShowDemoWarning(HWND dialog, const char *text);

// True when `text` is not empty; otherwise warns "You must specify a register
// index" / "You must enter a value to set" and returns false.
bool RequireRegisterIndex(HWND dialog, const char *text);
bool RequireValue(HWND dialog, const char *text);

// GetI2cDeviceInfo(device, format) on g_pDevice, returning its code. On 21 it
// zeroes *format and warns that the device is not ready; on any other nonzero
// code it zeroes *format and warns that the device was not detected.
LONG CheckI2cDevice(HWND dialog, ULONG device, ULONG *format);

// Warns with g_pDevice's last result. For 0x80070001 (board unplugged) it then
// ends the dialog with the low word of wParam, the id of the failed command.
void ReportFatalError(HWND dialog, WPARAM wParam);
