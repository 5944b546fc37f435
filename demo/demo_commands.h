// The demo dialog's command handlers, one per control id. Each reads what it
// needs from the fields, works on g_pDevice (bound whenever they run) and
// shows its result in a field or a warning. `command` is the WM_COMMAND wParam.
#pragma once

#include <windows.h>

// The selected I2C device's widths in bytes, as the width fields hold them.
struct DemoI2cFormat {
  DWORD subAddressWidth;  // nonzero: transfers need a register index
  DWORD readWidth;
  DWORD writeWidth;  // 5: a leading byte goes in the sub-address place
};
extern DemoI2cFormat g_demoI2cFormat;  // all 0 when the dialog opens

void ResetI2cFormat();

void OnPropertyRead(HWND dialog, WPARAM command);
void OnPropertyWrite(HWND dialog, WPARAM command);
void OnShowPropertyPages(HWND dialog, WPARAM command);
void OnSelectDevice(HWND dialog, WPARAM command);
void OnWidthField(HWND dialog, WPARAM command);
void OnI2cRead(HWND dialog, WPARAM command);
void OnI2cWrite(HWND dialog, WPARAM command);
void OnGpioRead(HWND dialog, WPARAM command);
void OnGpioWrite(HWND dialog, WPARAM command);
