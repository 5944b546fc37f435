// A stand-in main dialog for the Windows link check of the frame: the frame,
// the device library and qvBurn's frame resources must link as a Windows
// program before the programs themselves are there.
#include "app_frame.h"

const WORD g_wMainDialogId = 103;  // the About box doubles as the main dialog
const WORD g_wAboutDialogId = 103;

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return AboutDlgProc(dialog, message, wParam, lParam);
}
