// I2C read and write of the device typed in the address field, with the
// register index typed (or none): the transfer is chosen in i2c_access.h.
#include "demo_commands.h"

#include "app_frame.h"
#include "demo_checks.h"
#include "demo_fields.h"
#include "hex_text.h"
#include "i2c_access.h"
#include "property_device.h"
#include "resource.h"
#include "transfer_buffer.h"

namespace {

// The fields every I2C transfer starts from.
struct I2cFields {
  I2cTarget target;
  char indexText[kFieldTextSize];
};

// Reads device and register index; false (after the warning) when one is too
// long or no number, or the device needs an index and none is typed.
bool ReadI2cFields(HWND dialog, I2cFields *fields) {
  if (!ReadHexField(dialog, kDeviceAddressField, &fields->target.device)) return false;
  if (!ReadNumberText(dialog, kRegisterIndexField, fields->indexText) ||
      !RequireHexNumber(dialog, fields->indexText, kRegisterIndexField)) {
    return false;
  }
  // An index of blanks only is no index: a plain transfer, as when empty.
  fields->target.hasIndex = !IsBlankText(fields->indexText);
  fields->target.index = ParseHexText(fields->indexText);
  if (g_demoI2cFormat.subAddressWidth != 0) return RequireRegisterIndex(dialog, fields->indexText);
  return true;
}

const char *I2cValueFormat(DWORD width) {
  if (width == 4) return "%08lx";
  if (width == 2) return "%04lx";
  return "%02lx";
}

}  // namespace

void OnI2cRead(HWND dialog, WPARAM command) {
  I2cFields fields;
  if (!ReadI2cFields(dialog, &fields)) return;
  TransferBuffer buffer;
  PutTransferValue(&buffer, 0);
  DWORD width = g_demoI2cFormat.readWidth;
  const bool ok = ReadI2cTarget(g_pDevice, fields.target, width, buffer.bytes);
  ClearField(dialog, IDC_I2C_WRITE_VALUE);
  if (ok) {
    ShowFieldNumber(dialog, IDC_I2C_READ_VALUE, I2cValueFormat(width), TakeTransferValue(&buffer));
  } else {
    ReportFatalError(dialog, command);
    ClearField(dialog, IDC_I2C_READ_VALUE);
  }
}

void OnI2cWrite(HWND dialog, WPARAM command) {
  I2cFields fields;
  if (!ReadI2cFields(dialog, &fields)) return;
  ClearField(dialog, IDC_I2C_READ_VALUE);
  char text[kFieldTextSize];
  if (!ReadNumberText(dialog, kI2cValueField, text)) return;
  if (!RequireValue(dialog, text)) return;
  if (!RequireHexNumber(dialog, text, kI2cValueField)) return;
  TransferBuffer buffer;
  PutTransferValue(&buffer, ParseHexText(text));
  DWORD width = g_demoI2cFormat.writeWidth;
  // Five bytes: the leading byte rides in the sub-address place, the value
  // follows; the driver's fifth data byte is the buffer's zero.
  ULONG leading = 0;
  if (!fields.target.hasIndex && width == 5 && !ReadHexField(dialog, kLeadingByteField, &leading)) {
    return;
  }
  if (!WriteI2cTarget(g_pDevice, fields.target, width, leading, buffer.bytes)) {
    ReportFatalError(dialog, command);
    ClearField(dialog, IDC_I2C_WRITE_VALUE);
  }
}
