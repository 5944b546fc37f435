// Custom property read and write by typed id, and the driver's own pages.
#include "demo_commands.h"

#include "app_frame.h"
#include "demo_checks.h"
#include "demo_fields.h"
#include "hex_text.h"
#include "property_device.h"
#include "resource.h"
#include "transfer_buffer.h"

namespace {

// Shows as many digits as the value needs, in steps of 1, 2, 4 and 8.
const char *PropertyValueFormat(DWORD value) {
  if (value > 0xFFFF) return "%08lx";
  if (value > 0xFF) return "%04lx";
  if (value > 1) return "%02lx";
  return "%01lx";
}

}  // namespace

void OnPropertyRead(HWND dialog, WPARAM command) {
  ClearField(dialog, IDC_PROP_WRITE_VALUE);
  ULONG id = 0;
  if (!ReadHexField(dialog, kPropertyIdField, &id)) return;
  TransferBuffer buffer;
  PutTransferValue(&buffer, 0);
  if (g_pDevice->GetPropertyOk(id, buffer.bytes)) {
    DWORD value = TakeTransferValue(&buffer);
    ShowFieldNumber(dialog, IDC_PROP_READ_VALUE, PropertyValueFormat(value), value);
  } else {
    ReportFatalError(dialog, command);
    ClearField(dialog, IDC_PROP_READ_VALUE);
  }
}

void OnPropertyWrite(HWND dialog, WPARAM command) {
  ClearField(dialog, IDC_PROP_READ_VALUE);
  ULONG id = 0;
  if (!ReadHexField(dialog, kPropertyIdField, &id)) return;
  char text[kFieldTextSize];
  if (!ReadNumberText(dialog, kPropertyValueField, text)) return;
  if (!RequireValue(dialog, text)) return;
  if (!RequireHexNumber(dialog, text, kPropertyValueField)) return;
  TransferBuffer buffer;
  PutTransferValue(&buffer, ParseHexText(text));
  if (!g_pDevice->SetPropertyOk(id, buffer.bytes)) {
    ReportFatalError(dialog, command);
    ClearField(dialog, IDC_PROP_WRITE_VALUE);
  }
}

void OnShowPropertyPages(HWND dialog, WPARAM) {
  g_pDevice->ShowPropertyPagesByName(dialog, "USB 6200 Video");
}
