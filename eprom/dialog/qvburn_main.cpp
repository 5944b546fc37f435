// What qvBurn supplies to the application frame: its dialog ids and its main
// dialog procedure.
#include <windows.h>

#include "app_frame.h"
#include "programmer_dialog.h"
#include "programmer_ids.h"

const WORD g_wMainDialogId = IDD_PROGRAMMER;
const WORD g_wAboutDialogId = 103;

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ProgrammerDlgProc(dialog, message, wParam, lParam);
}
