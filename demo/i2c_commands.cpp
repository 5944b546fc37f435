// I2C read and write of the device typed in the address field. The transfer
// variant follows the register index text: none, a one-byte index (Sub8), or
// for device 0x88 the index as a 24-bit descriptor part (Sub16).
#include "demo_commands.h"

#include "app_frame.h"
#include "demo_checks.h"
#include "demo_fields.h"
#include "hex_text.h"
#include "property_device.h"
#include "resource.h"
#include "transfer_buffer.h"

static const ULONG kTwoPartDevice = 0x88;

// The fields every I2C transfer starts from.
struct I2cTarget {
  ULONG device;
  char indexText[kFieldTextSize];
  ULONG index;
};

// Reads device and register index; false (after the warning) when one is no
// number, or the device needs an index and none is typed.
static bool ReadI2cTarget(HWND dialog, I2cTarget *target) {
  if (!ReadHexField(dialog, IDC_DEVICE_ADDRESS, kDeviceAddressNotNumber, &target->device)) {
    return false;
  }
  GetFieldText(dialog, IDC_REG_INDEX, target->indexText, sizeof(target->indexText));
  if (!RequireHexNumber(dialog, target->indexText, kRegisterIndexNotNumber)) return false;
  target->index = ParseHexText(target->indexText);
  if (g_demoI2cFormat.subAddressWidth != 0) return RequireRegisterIndex(dialog, target->indexText);
  return true;
}

static const char *I2cValueFormat(DWORD width) {
  if (width == 4) return "%08lx";
  if (width == 2) return "%04lx";
  return "%02lx";
}

void OnI2cRead(HWND dialog, WPARAM command) {
  I2cTarget target;
  if (!ReadI2cTarget(dialog, &target)) return;
  TransferBuffer buffer;
  PutTransferValue(&buffer, 0);
  DWORD width = g_demoI2cFormat.readWidth;
  bool ok;
  if (target.indexText[0] == '\0') {
    ok = g_pDevice->ReadI2cOk(target.device, width, buffer.bytes);
  } else if (target.device == kTwoPartDevice) {
    ok = g_pDevice->ReadI2cSub16Ok(target.device, target.index >> 16, target.index, buffer.bytes);
  } else {
    ok = g_pDevice->ReadI2cSub8Ok(target.device, target.index, width, buffer.bytes);
  }
  ClearField(dialog, IDC_I2C_WRITE_VALUE);
  if (ok) {
    ShowFieldNumber(dialog, IDC_I2C_READ_VALUE, I2cValueFormat(width), TakeTransferValue(&buffer));
  } else {
    ReportFatalError(dialog, command);
    ClearField(dialog, IDC_I2C_READ_VALUE);
  }
}

void OnI2cWrite(HWND dialog, WPARAM command) {
  I2cTarget target;
  if (!ReadI2cTarget(dialog, &target)) return;
  ClearField(dialog, IDC_I2C_READ_VALUE);
  char text[kFieldTextSize];
  GetFieldText(dialog, IDC_I2C_WRITE_VALUE, text, sizeof(text));
  if (!RequireValue(dialog, text)) return;
  if (!RequireHexNumber(dialog, text, kI2cValueNotNumber)) return;
  TransferBuffer buffer;
  PutTransferValue(&buffer, ParseHexText(text));
  DWORD width = g_demoI2cFormat.writeWidth;
  bool ok;
  if (target.indexText[0] == '\0' && width == 5) {
    // Five bytes: the leading byte rides in the sub-address place, the value
    // follows; the driver's fifth data byte is the buffer's zero.
    ULONG leading = 0;
    if (!ReadHexField(dialog, IDC_LEADING_BYTE, kLeadingByteNotNumber, &leading)) return;
    ok = g_pDevice->WriteI2cSub8Ok(target.device, leading, 5, buffer.bytes);
  } else if (target.indexText[0] == '\0') {
    ok = g_pDevice->WriteI2cOk(target.device, width, buffer.bytes);
  } else if (target.device == kTwoPartDevice) {
    ok = g_pDevice->WriteI2cSub16Ok(target.device, target.index >> 16, target.index, buffer.bytes);
  } else {
    ok = g_pDevice->WriteI2cSub8Ok(target.device, target.index, width, buffer.bytes);
  }
  if (!ok) {
    ReportFatalError(dialog, command);
    ClearField(dialog, IDC_I2C_WRITE_VALUE);
  }
}
