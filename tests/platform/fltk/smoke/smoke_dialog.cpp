// A Win32 program for the smoke test: runs its dialog and prints, one a
// line, what its dialog procedure receives, so that a driver clicking and
// typing into the real window can check the notifications.
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>

#include "smoke_ids.h"

namespace {

const char *const kKinds[] = {"Plain", "a/b", "C&D", "_lead", "x|y", "back\\slash"};

void Say(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  putchar('\n');
  fflush(stdout);  // the driver reads the log while the program runs
}

void SayState(HWND dialog) {
  char name[64], kind[64];
  GetDlgItemTextA(dialog, IDC_NAME, name, sizeof name);
  int selection = static_cast<int>(SendDlgItemMessageA(dialog, IDC_KIND, CB_GETCURSEL, 0, 0));
  kind[0] = '\0';
  if (selection >= 0)
    SendDlgItemMessageA(dialog, IDC_KIND, CB_GETLBTEXT, selection, reinterpret_cast<LPARAM>(kind));
  Say("state name=\"%s\" enabled=%u left=%u right=%u bold=%u kind=\"%s\"", name,
      IsDlgButtonChecked(dialog, IDC_ENABLED), IsDlgButtonChecked(dialog, IDC_LEFT),
      IsDlgButtonChecked(dialog, IDC_RIGHT), IsDlgButtonChecked(dialog, IDC_BOLD), kind);
}

INT_PTR CALLBACK SmokeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      for (const char *kind : kKinds)
        SendDlgItemMessageA(dialog, IDC_KIND, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
      SendDlgItemMessageA(dialog, IDC_KIND, CB_SETCURSEL, 0, 0);
      CheckRadioButton(dialog, IDC_LEFT, IDC_RIGHT, IDC_LEFT);
      Say("init");
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      Say("cmd %d 0x%x", id, code);
      if (id == IDC_NAME && code == EN_CHANGE) {
        // A program's change of another edit: notifies, but is no user input.
        char text[64];
        GetDlgItemTextA(dialog, IDC_NAME, text, sizeof text);
        SetDlgItemTextA(dialog, IDC_STATUS, text);
      } else if (id == IDC_KIND && code == CBN_SELCHANGE) {
        SayState(dialog);
      } else if (id == IDC_WARN) {
        int answer = MessageBoxA(dialog, "Something to warn about.", "Smoke Warning",
                                 MB_OK | MB_ICONWARNING);
        Say("box %d", answer);
      } else if (id == IDOK || id == IDCANCEL) {
        SayState(dialog);
        EndDialog(dialog, id);
      }
      return TRUE;
    }
  }
  return FALSE;
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // A main window that stays hidden, as the programs have one: never mapped.
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MainProc;
  wc.hInstance = instance;
  wc.lpszClassName = "SmokeMain";
  RegisterClassExA(&wc);
  HWND main = CreateWindowExA(0, "SmokeMain", "Smoke Main", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                              CW_USEDEFAULT, 0, NULL, NULL, instance, NULL);
  if (!main) {
    Say("no main window");
    return 1;
  }
  ShowWindow(main, SW_HIDE);
  INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SMOKE), NULL, SmokeProc, 0);
  Say("end %d", static_cast<int>(result));
  return 0;
}
