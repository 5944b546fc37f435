#include "demo_dialog.h"

#include <stddef.h>

#include "app_frame.h"
#include "demo_checks.h"
#include "demo_commands.h"
#include "property_device.h"
#include "resource.h"

static void OnExit(HWND dialog, WPARAM) {
  EndDialog(dialog, IDOK);
}

struct DemoCommand {
  int id;
  void (*handler)(HWND dialog, WPARAM command);
};

enum { kDemoCommandCount = 12 };

// Exit carries IDOK, so Enter ends the dialog; IDCANCEL (Escape) has no entry
// and does not.
static const DemoCommand kDemoCommands[] = {
    {IDOK, OnExit},
    {IDC_PROP_READ, OnPropertyRead},
    {IDC_PROP_WRITE, OnPropertyWrite},
    {IDC_PROP_PAGES, OnShowPropertyPages},
    {IDC_SELECT, OnSelectDevice},
    {IDC_SUB_ADDRESS_WIDTH, OnWidthField},
    {IDC_READ_WIDTH, OnWidthField},
    {IDC_WRITE_WIDTH, OnWidthField},
    {IDC_I2C_READ, OnI2cRead},
    {IDC_I2C_WRITE, OnI2cWrite},
    {IDC_GPIO_READ, OnGpioRead},
    {IDC_GPIO_WRITE, OnGpioWrite},
};
static_assert(sizeof(kDemoCommands) / sizeof(kDemoCommands[0]) == kDemoCommandCount,
              "one handler per command id");

static BOOL OnInitDialog(HWND dialog) {
  ResetI2cFormat();
  if (g_pDevice == NULL) {
    ShowDemoWarning(dialog, "Device unplugged OR QV6200 interface not found");
    EndDialog(dialog, 0);
    return TRUE;
  }
  g_pDevice->SetGpioMask(0);  // nothing refused for the mask; result not needed
  return TRUE;                // focus to the first tab stop, the device address
}

static BOOL OnCommand(HWND dialog, WPARAM wParam) {
  int id = LOWORD(wParam);
  for (size_t i = 0; i < kDemoCommandCount; ++i) {
    if (kDemoCommands[i].id != id) continue;
    // Only Exit can act without a device (the dialog then ends at its start).
    if (g_pDevice == NULL && id != IDOK) return FALSE;
    kDemoCommands[i].handler(dialog, wParam);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK DemoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      return OnCommand(dialog, wParam);
    default:
      return FALSE;
  }
}
