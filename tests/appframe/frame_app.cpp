// A test program on the frame: its main dialog reports in one message box
// what the frame left it (the device and the COM state), reading the chip
// number through the device when there is one.
#include <windows.h>
#include <objbase.h>
#include <dshow.h>

#include "app_frame.h"
#include "frame_test_ids.h"
#include "property_device.h"

const WORD g_wMainDialogId = IDD_FRAME_TEST;
const WORD g_wAboutDialogId = 103;

namespace {

void Report(HWND dialog) {
  ICreateDevEnum *devEnum = NULL;
  HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, NULL, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, reinterpret_cast<void **>(&devEnum));
  if (devEnum != NULL) devEnum->Release();
  const char *com = hr == CO_E_NOTINITIALIZED ? "COM uninitialised" : "COM initialised";

  char text[200];
  ULONG chip = 0;
  if (g_pDevice == NULL)
    wsprintfA(text, "no device, %s", com);
  else if (g_pDevice->GetPropertyOk(PROP_CHIP_ID, &chip))
    wsprintfA(text, "device bound, chip %lu, %s", chip, com);
  else
    wsprintfA(text, "device bound, chip unreadable, %s", com);
  MessageBoxA(dialog, text, "frame app", MB_OK | MB_ICONWARNING);
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      Report(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}
