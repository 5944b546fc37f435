#include "demo_fields.h"

void GetFieldText(HWND dialog, int id, char *text, int size) {
  // Leaves a valid empty string if the control is not found.
  text[0] = '\0';
  GetWindowTextA(GetDlgItem(dialog, id), text, size);
}

int FieldTextLength(HWND dialog, int id) {
  return GetWindowTextLengthA(GetDlgItem(dialog, id));
}

void SetFieldText(HWND dialog, int id, const char *text) {
  SetWindowTextA(GetDlgItem(dialog, id), text);
}

void ClearField(HWND dialog, int id) {
  SetFieldText(dialog, id, "");
}

void ShowFieldNumber(HWND dialog, int id, const char *format, DWORD value) {
  char text[16];  // eight digits at most
  wsprintfA(text, format, value);
  SetFieldText(dialog, id, text);
}
