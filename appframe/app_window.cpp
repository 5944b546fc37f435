// The hidden main window and the About box.
#include <string.h>

#include "app_frame.h"
#include "frame_ids.h"

// g_szAppClass must be loaded first: the name registered here is the one CreateAppWindow asks for.
ATOM RegisterAppClass(HINSTANCE instance) {
  WNDCLASSEXA wc;
  wc.cbSize = sizeof(WNDCLASSEXA);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = AppWndProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kFrameIcon));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Windows takes a system colour index plus one as a class brush, so that index 0 is not mistaken
  // for a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszMenuName = MAKEINTRESOURCEA(kFrameMenu);
  wc.lpszClassName = g_szAppClass;
  // Null in a program without icon 108: the class then takes its small
  // image from icon 107.
  wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(kFrameSmallIcon));
  return RegisterClassExA(&wc);
}

BOOL CreateAppWindow(HINSTANCE instance, int showCommand) {
  // Set before the window is shown, since UpdateWindow can send WM_PAINT to AppWndProc before it
  // returns, and that handler loads its text through this handle.
  g_hAppInstance = instance;
  // CW_USEDEFAULT as x and as width leaves position and size to the system; the zeros for y and
  // height are then not real coordinates.
  HWND window = CreateWindowExA(0, g_szAppClass, g_szAppTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                0, CW_USEDEFAULT, 0, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return FALSE;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  return TRUE;
}

LRESULT CALLBACK AppWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      char hello[kFrameStringSize];
      if (LoadStringA(g_hAppInstance, kFrameHelloString, hello, kFrameStringSize) <= 0)
        hello[0] = '\0';
      PAINTSTRUCT ps;
      // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT.
      HDC dc = BeginPaint(window, &ps);
      RECT client;
      GetClientRect(window, &client);
      DrawTextA(dc, hello, static_cast<int>(strlen(hello)), &client, DT_CENTER);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kFrameAboutCommand:
          DialogBoxParamA(g_hAppInstance, MAKEINTRESOURCEA(g_wAboutDialogId), window, AboutDlgProc,
                          0);
          return 0;
        case kFrameExitCommand:
          DestroyWindow(window);
          return 0;
      }
      break;
    case WM_DESTROY:
      // The WM_QUIT posted here ends the message loop the thread is running, even a modal
      // dialog's.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // IDCANCEL also arrives for Escape and the close box, so those close the dialog too.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}
