/*
 * Shows the first validation fault in a modal box, so a failing ValidateImage returns only after
 * the user closes it.
 */
#include "warnings.h"

#include "validation.h"

const char kProgrammerTitle[] = "QV6150/QV6250/QV6260/QV6270 EPROM Programmer";

void ShowWarning(HWND owner, const char *text) {
  MessageBoxA(owner, text, kProgrammerTitle, MB_OK | MB_ICONWARNING);
}

bool ValidateImage(HWND owner, const ConfigImage &image) {
  const char *fault = FirstValidationFault(image);
  if (fault == nullptr) return true;
  ShowWarning(owner, fault);
  return false;
}
