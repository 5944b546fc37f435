#include "demo_checks.h"

#include "app_frame.h"
#include "demo_fields.h"
#include "hex_text.h"
#include "property_device.h"
#include "resource.h"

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

const NumberField kPropertyIdField = {IDC_PROP_ID, "Property ID must be a hexadecimal number",
                                      "Property ID: longer than 79 characters"};
const NumberField kPropertyValueField = {IDC_PROP_WRITE_VALUE,
                                         "Property value to write must be a hexadecimal number",
                                         "Property value to write: longer than 79 characters"};
const NumberField kGpioValueField = {IDC_GPIO_WRITE_VALUE,
                                     "GPIO value to write must be a hexadecimal number",
                                     "GPIO value to write: longer than 79 characters"};
const NumberField kDeviceAddressField = {IDC_DEVICE_ADDRESS,
                                         "I2C device address must be a hexadecimal number",
                                         "I2C device address: longer than 79 characters"};
const NumberField kRegisterIndexField = {IDC_REG_INDEX,
                                         "I2C register index must be a hexadecimal number",
                                         "I2C register index: longer than 79 characters"};
const NumberField kI2cValueField = {IDC_I2C_WRITE_VALUE,
                                    "I2C value to write must be a hexadecimal number",
                                    "I2C value to write: longer than 79 characters"};
const NumberField kLeadingByteField = {IDC_LEADING_BYTE,
                                       "I2C leading byte must be a hexadecimal number",
                                       "I2C leading byte: longer than 79 characters"};

// A text cut to what the dialog reads could still look like a number ("1",
// 78 blanks and "z" as 1), so a longer one is refused whole.
bool ReadNumberText(HWND dialog, const NumberField &field, char *text) {
  text[0] = '\0';
  if (FieldTextLength(dialog, field.id) >= kFieldTextSize) {
    ShowDemoWarning(dialog, field.tooLong);
    return false;
  }
  GetFieldText(dialog, field.id, text, kFieldTextSize);
  return true;
}

bool RequireHexNumber(HWND dialog, const char *text, const NumberField &field) {
  if (IsHexNumber(text)) return true;
  ShowDemoWarning(dialog, field.notNumber);
  return false;
}

bool ReadHexField(HWND dialog, const NumberField &field, ULONG *value) {
  char text[kFieldTextSize];
  if (!ReadNumberText(dialog, field, text) || !RequireHexNumber(dialog, text, field)) return false;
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
