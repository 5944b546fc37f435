// The demo dialog's warnings and the checks that raise them. Every warning is
// a message box owned by the dialog with the demo's caption, the warning icon
// and one OK button; it returns when the user has answered.
#pragma once

#include <windows.h>

void ShowDemoWarning(HWND dialog, const char *text);

// True when `text` holds more than blanks; otherwise warns "You must specify a register
// index" / "You must enter a value to set" and returns false.
bool RequireRegisterIndex(HWND dialog, const char *text);
bool RequireValue(HWND dialog, const char *text);

// Typed numbers. A text that is not a hexadecimal number (blanks around it and
// one leading "0x" allowed) is never read as 0 and sent on: the command warns
// with the field's text below and makes no driver call.
extern const char kPropertyIdNotNumber[];
extern const char kPropertyValueNotNumber[];
extern const char kGpioValueNotNumber[];
extern const char kDeviceAddressNotNumber[];
extern const char kRegisterIndexNotNumber[];
extern const char kI2cValueNotNumber[];
extern const char kLeadingByteNotNumber[];

// True when text is a hexadecimal number; otherwise shows warning and
// returns false.
bool RequireHexNumber(HWND dialog, const char *text, const char *warning);

// Reads field id as a hexadecimal number into *value; false (after the
// warning) when its text is not one.
bool ReadHexField(HWND dialog, int id, const char *warning, ULONG *value);

// GetI2cDeviceInfo(device, format) on g_pDevice, returning its code. On 21 it
// zeroes *format and warns that the device is not ready; on any other nonzero
// code it zeroes *format and warns that the device was not detected.
LONG CheckI2cDevice(HWND dialog, ULONG device, ULONG *format);

// Warns with g_pDevice's last result. For 0x80070001 (board unplugged) it then
// ends the dialog with the low word of wParam, the id of the failed command.
void ReportFatalError(HWND dialog, WPARAM wParam);
