// GPIO read (register 9) and write (register 8); the mask is 0, so the driver
// never refuses a value for it.
#include "demo_commands.h"

#include "app_frame.h"
#include "demo_checks.h"
#include "demo_fields.h"
#include "hex_text.h"
#include "property_device.h"
#include "resource.h"
#include "transfer_buffer.h"

// The write field is emptied first, so a value typed earlier does not stand beside the result of
// this read.
void OnGpioRead(HWND dialog, WPARAM command) {
  ClearField(dialog, IDC_GPIO_WRITE_VALUE);
  TransferBuffer buffer;
  PutTransferValue(&buffer, 0);
  if (g_pDevice->ReadGpioOk(buffer.bytes)) {
    // Two digits are a minimum, not a limit: 5 shows as "05", 0x1a5 as "1a5".
    ShowFieldNumber(dialog, IDC_GPIO_READ_VALUE, "%02lx", TakeTransferValue(&buffer));
  } else {
    ReportFatalError(dialog, command);
    ClearField(dialog, IDC_GPIO_READ_VALUE);
  }
}

void OnGpioWrite(HWND dialog, WPARAM command) {
  ClearField(dialog, IDC_GPIO_READ_VALUE);
  char text[kFieldTextSize];
  if (!ReadNumberText(dialog, kGpioValueField, text)) return;
  if (!RequireValue(dialog, text)) return;
  if (!RequireHexNumber(dialog, text, kGpioValueField)) return;
  TransferBuffer buffer;
  PutTransferValue(&buffer, ParseHexText(text));
  if (!g_pDevice->WriteGpioOk(buffer.bytes)) {
    ReportFatalError(dialog, command);
    ClearField(dialog, IDC_GPIO_WRITE_VALUE);
  }
}
