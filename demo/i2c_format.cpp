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

namespace {

// A width field holds one character and its handler reads only that one back
// as hex. So widths 0-9 show as their decimal digit, 10-15 as the hex digit
// A-F (read back exactly), and anything larger as F: the field never shows a
// width other than the one the dialog then uses.
const char kWidthDigits[] = "0123456789ABCDEF";
static_assert(sizeof(kWidthDigits) == 16 + 1, "one digit per width up to 15");

void FormatWidth(DWORD width, char text[2]) {
  text[0] = kWidthDigits[width < 16 ? width : 15];
  text[1] = '\0';
}

void ApplyFormatTail(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_REG_INDEX), g_demoI2cFormat.subAddressWidth != 0);
  EnableWindow(GetDlgItem(dialog, IDC_LEADING_BYTE), g_demoI2cFormat.writeWidth == 5);
  ClearField(dialog, IDC_REG_INDEX);
  ClearField(dialog, IDC_I2C_WRITE_VALUE);
  ClearField(dialog, IDC_LEADING_BYTE);
  ClearField(dialog, IDC_I2C_READ_VALUE);
}

}  // namespace

void OnSelectDevice(HWND dialog, WPARAM) {
  ULONG device = 0;
  if (!ReadHexField(dialog, kDeviceAddressField, &device)) return;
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

namespace {

struct WidthField {
  int id;
  DWORD DemoI2cFormat::*width;
  const char *mistyped;  // the warning when its character is no hex digit
};

const WidthField kWidthFields[] = {
    {IDC_SUB_ADDRESS_WIDTH, &DemoI2cFormat::subAddressWidth,
     "I2C register index width must be a hexadecimal digit"},
    {IDC_READ_WIDTH, &DemoI2cFormat::readWidth, "I2C read width must be a hexadecimal digit"},
    {IDC_WRITE_WIDTH, &DemoI2cFormat::writeWidth, "I2C write width must be a hexadecimal digit"},
};

// The field's first character as a width ("10" is width 1; empty is 0);
// false when that character is no hexadecimal digit. The whole text is read:
// a read with room for one byte gives the empty text when the first
// character takes more bytes in the code page, and that is not width 0.
bool ParseWidthField(HWND dialog, int id, DWORD *width) {
  char text[kFieldTextSize];
  GetFieldText(dialog, id, text, sizeof(text));
  if (text[0] == '\0') {
    *width = 0;
    return true;
  }
  const int digit = HexDigitValue(text[0]);
  if (digit < 0) return false;
  *width = static_cast<DWORD>(digit);
  return true;
}

}  // namespace

// A mistyped width is never sent as 0: a field whose character is no digit
// keeps the width the driver has. When it is the field that notified, nothing
// is sent or cleared at all, and the warning comes with the change only, not
// with the focus moving in or out (the warning box itself moves it).
void OnWidthField(HWND dialog, WPARAM command) {
  DemoI2cFormat format = g_demoI2cFormat;
  const WidthField *mistyped = nullptr;
  for (const WidthField &field : kWidthFields) {
    DWORD width = 0;
    if (ParseWidthField(dialog, field.id, &width)) {
      format.*field.width = width;
    } else if (field.id == LOWORD(command)) {
      mistyped = &field;
    }
  }
  if (mistyped != nullptr) {
    if (HIWORD(command) == EN_CHANGE) ShowDemoWarning(dialog, mistyped->mistyped);
    return;
  }
  g_demoI2cFormat = format;
  ULONG word = (g_demoI2cFormat.writeWidth << 16) | (g_demoI2cFormat.readWidth << 8) |
               g_demoI2cFormat.subAddressWidth;
  g_pDevice->SetPropertyOk(PROP_I2C_FORMAT_SET, &word);  // not reported
  ApplyFormatTail(dialog);
}
