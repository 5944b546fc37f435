// The program's entry point. The show command is not used: the main window
// stays hidden and the main dialog, a top-level window of its own, is what
// the user sees. The exit code is always 0.
#include "app_frame.h"
#include "frame_ids.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  LoadStringA(instance, kFrameTitleString, g_szAppTitle, kFrameStringSize);
  LoadStringA(instance, kFrameClassString, g_szAppClass, kFrameStringSize);
  RegisterAppClass(instance);
  if (!CreateAppWindow(instance, SW_HIDE)) return 0;
  OpenDevice();
  DialogBoxParamA(instance, MAKEINTRESOURCEA(g_wMainDialogId), nullptr, MainDialogProc, 0);
  CloseDevice();
  return 0;
}
