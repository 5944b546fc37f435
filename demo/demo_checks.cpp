/*
 * Checks typed text and device results and shows a message box when one fails. The text checks
 * return false after the warning, so a command handler can stop before it calls the device. The
 * device checks use g_pDevice without testing it for null, so a device must be bound when they
 * run.
 */
#include "demo_checks.h"

#include "app_frame.h"
#include "demo_fields.h"
#include "hex_text.h"
#include "property_device.h"

namespace {

const char kDemoCaption[] = "QV6200 Custom Property Demo";
// Cast to LONG, the type the last result is held in, so both sides of the comparison are the same
// negative number.
const LONG kResultUnplugged = static_cast<LONG>(0x80070001);

}  // namespace

void ShowDemoWarning(HWND dialog, const char *text) {
  MessageBoxA(dialog, text, kDemoCaption, MB_OK | MB_ICONWARNING);
}

// Blanks alone are an empty field: nothing to send, and never a 0.
bool RequireRegisterIndex(HWND dialog, const char *text) {
  if (!IsBlankText(text)) return true;
  ShowDemoWarning(dialog, "You must specify a register index");
  return false;
}

bool RequireValue(HWND dialog, const char *text) {
  if (!IsBlankText(text)) return true;
  ShowDemoWarning(dialog, "You must enter a value to set");
  return false;
}

const char kPropertyIdNotNumber[] = "Property ID must be a hexadecimal number";
const char kPropertyValueNotNumber[] = "Property value to write must be a hexadecimal number";
const char kGpioValueNotNumber[] = "GPIO value to write must be a hexadecimal number";
const char kDeviceAddressNotNumber[] = "I2C device address must be a hexadecimal number";
const char kRegisterIndexNotNumber[] = "I2C register index must be a hexadecimal number";
const char kI2cValueNotNumber[] = "I2C value to write must be a hexadecimal number";
const char kLeadingByteNotNumber[] = "I2C leading byte must be a hexadecimal number";

// Empty or blank text passes, as IsHexNumber counts it as 0; where a value is required,
// RequireValue has to run as well.
bool RequireHexNumber(HWND dialog, const char *text, const char *warning) {
  if (IsHexNumber(text)) return true;
  ShowDemoWarning(dialog, warning);
  return false;
}

// *value is written only on success; a blank field gives 0 and true.
bool ReadHexField(HWND dialog, int id, const char *warning, ULONG *value) {
  char text[kFieldTextSize];
  GetFieldText(dialog, id, text, sizeof(text));
  if (!RequireHexNumber(dialog, text, warning)) return false;
  *value = ParseHexText(text);
  return true;
}

LONG CheckI2cDevice(HWND dialog, ULONG device, ULONG *format) {
  LONG result = g_pDevice->GetI2cDeviceInfo(device, format);
  if (result == ERROR_NOT_READY) {
    *format = 0;
    ShowDemoWarning(dialog, "I2C device was powered down or not ready");
  } else if (result != 0) {
    *format = 0;
    ShowDemoWarning(dialog, "I2C device not detected");
  }
  return result;
}

void ReportFatalError(HWND dialog, WPARAM wParam) {
  LONG result = g_pDevice->GetLastResult();
  if (result == kResultUnplugged) {
    ShowDemoWarning(dialog, "Fatal Error:  Device unplugged, press OK to close qvProbe");
    // EndDialog only marks the dialog to close, so the fields still exist when the caller clears
    // them after this returns.
    EndDialog(dialog, LOWORD(wParam));
    return;
  }
  char text[80];
  // At most 14 characters of text, 8 digits and the terminator: 23 of the 80 bytes.
  wsprintfA(text, "Fatal Error:  %x", static_cast<UINT>(result));
  ShowDemoWarning(dialog, text);
}
