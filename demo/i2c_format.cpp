// Device selection and the three width fields, which together hold the
// selected I2C device's format.
#include "demo_commands.h"

#include "app_frame.h"
#include "demo_checks.h"
#include "demo_fields.h"
#include "hex_text.h"
#include "custom_property.h"
#include "property_device.h"
#include "resource.h"

DemoI2cFormat g_demoI2cFormat;

void ResetI2cFormat() {
  g_demoI2cFormat = DemoI2cFormat();
}

// A width field holds one character and its handler reads only that one back
// as hex. So widths 0-9 show as their decimal digit, 10-15 as the hex digit
// A-F (read back exactly), and anything larger as F: the field never shows a
// width other than the one the dialog then uses.
static const char kWidthDigits[] = "0123456789ABCDEF";
static_assert(sizeof(kWidthDigits) == 16 + 1, "one digit per width up to 15");

static void FormatWidth(DWORD width, char text[2]) {
  text[0] = kWidthDigits[width < 16 ? width : 15];
  text[1] = '\0';
}

static void ApplyFormatTail(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_REG_INDEX), g_demoI2cFormat.subAddressWidth != 0);
  EnableWindow(GetDlgItem(dialog, IDC_LEADING_BYTE), g_demoI2cFormat.writeWidth == 5);
  ClearField(dialog, IDC_REG_INDEX);
  ClearField(dialog, IDC_I2C_WRITE_VALUE);
  ClearField(dialog, IDC_LEADING_BYTE);
  ClearField(dialog, IDC_I2C_READ_VALUE);
}

void OnSelectDevice(HWND dialog, WPARAM) {
  ULONG device = 0;
  if (!ReadHexField(dialog, IDC_DEVICE_ADDRESS, kDeviceAddressNotNumber, &device)) return;
  ULONG format = 0;
  CheckI2cDevice(dialog, device, &format);  // a failure leaves format 0
  const DemoI2cFormat selected = {format & 0xFF, (format >> 8) & 0xFF, (format >> 16) & 0xFF};
  g_demoI2cFormat = selected;

  // Each write runs OnWidthField, which re-reads all three fields into
  // g_demoI2cFormat; after the last one they all hold the selected widths.
  char text[2];
  FormatWidth(selected.subAddressWidth, text);
  SetFieldText(dialog, IDC_SUB_ADDRESS_WIDTH, text);
  FormatWidth(selected.readWidth, text);
  SetFieldText(dialog, IDC_READ_WIDTH, text);
  FormatWidth(selected.writeWidth, text);
  SetFieldText(dialog, IDC_WRITE_WIDTH, text);
  ApplyFormatTail(dialog);
}

static DWORD ParseWidthField(HWND dialog, int id) {
  char text[2];  // the first character only: "10" is width 1
  GetFieldText(dialog, id, text, sizeof(text));
  return ParseHexText(text);
}

void OnWidthField(HWND dialog, WPARAM) {
  g_demoI2cFormat.subAddressWidth = ParseWidthField(dialog, IDC_SUB_ADDRESS_WIDTH);
  g_demoI2cFormat.readWidth = ParseWidthField(dialog, IDC_READ_WIDTH);
  g_demoI2cFormat.writeWidth = ParseWidthField(dialog, IDC_WRITE_WIDTH);
  ULONG word = (g_demoI2cFormat.writeWidth << 16) | (g_demoI2cFormat.readWidth << 8) |
               g_demoI2cFormat.subAddressWidth;
  g_pDevice->SetPropertyOk(PROP_I2C_FORMAT_SET, &word);  // not reported
  ApplyFormatTail(dialog);
}
