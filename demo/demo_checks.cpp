#include "demo_checks.h"

#include "app_frame.h"
#include "property_device.h"

static const char kDemoCaption[] = "QV6200 Custom Property Demo";
static const LONG kResultUnplugged = static_cast<LONG>(0x80070001);

void ShowDemoWarning(HWND dialog, const char *text) {
  MessageBoxA(dialog, text, kDemoCaption, MB_OK | MB_ICONWARNING);
}

bool RequireRegisterIndex(HWND dialog, const char *text) {
  if (text[0] != '\0') return true;
  ShowDemoWarning(dialog, "You must specify a register index");
  return false;
}

bool RequireValue(HWND dialog, const char *text) {
  if (text[0] != '\0') return true;
  ShowDemoWarning(dialog, "You must enter a value to set");
  return false;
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
    EndDialog(dialog, LOWORD(wParam));
    return;
  }
  char text[80];
  wsprintfA(text, "Fatal Error:  %x", static_cast<UINT>(result));
  ShowDemoWarning(dialog, text);
}
