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

// The fields that hold typed numbers, each with the warnings that name it. A
// text that is not a hexadecimal number (blanks around it and one leading
// "0x" allowed), or is longer than the 79 characters the dialog reads, is
// never read as 0 or from its first 79 characters and sent on: the command
// warns and makes no driver call.
struct NumberField {
  int id;
  const char *notNumber;  // "Property ID must be a hexadecimal number"
  const char *tooLong;    // "Property ID: longer than 79 characters"
};
extern const NumberField kPropertyIdField;
extern const NumberField kPropertyValueField;
extern const NumberField kGpioValueField;
extern const NumberField kDeviceAddressField;
extern const NumberField kRegisterIndexField;
extern const NumberField kI2cValueField;
extern const NumberField kLeadingByteField;

// Copies the field's text into text (kFieldTextSize bytes); false, after the
// field's warning, when the text is longer than that holds.
bool ReadNumberText(HWND dialog, const NumberField &field, char *text);

// True when text is a hexadecimal number; otherwise shows the field's
// warning and returns false.
bool RequireHexNumber(HWND dialog, const char *text, const NumberField &field);

// Reads the field as a hexadecimal number into *value; false (after the
// warning) when its text is too long or not one.
bool ReadHexField(HWND dialog, const NumberField &field, ULONG *value);

// GetI2cDeviceInfo(device, format) on g_pDevice, returning its code. On 21 it
// zeroes *format and warns that the device is not ready; on any other nonzero
// code it zeroes *format and warns that the device was not detected.
LONG CheckI2cDevice(HWND dialog, ULONG device, ULONG *format);

// Warns with g_pDevice's last result. For 0x80070001 (board unplugged) it then
// ends the dialog with the low word of wParam, the id of the failed command.
void ReportFatalError(HWND dialog, WPARAM wParam);
