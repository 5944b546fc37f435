// Reading and writing the demo dialog's text fields by control id.
#pragma once

#include <windows.h>

// Text buffer of every typed field: at most 79 characters and the terminator.
enum { kFieldTextSize = 80 };

// Copies the field's text, at most size - 1 characters and a terminator.
void GetFieldText(HWND dialog, int id, char *text, int size);
// The length of the field's whole text, however much of it a read takes.
int FieldTextLength(HWND dialog, int id);
// Replaces the field's text; the field reports the change to the dialog.
void SetFieldText(HWND dialog, int id, const char *text);
void ClearField(HWND dialog, int id);
// Formats `value` with a wsprintfA format of one 32-bit argument ("%02lx").
void ShowFieldNumber(HWND dialog, int id, const char *format, DWORD value);
