// What qvProbe supplies to the shared application frame: its dialog ids and
// its main dialog procedure.
#include "app_frame.h"
#include "demo_dialog.h"
#include "resource.h"

const WORD g_wMainDialogId = IDD_DEMO;
const WORD g_wAboutDialogId = IDD_ABOUTBOX;

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DemoDlgProc(dialog, message, wParam, lParam);
}
