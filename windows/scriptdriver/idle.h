// Waiting until the program's UI thread is idle, and handing it messages
// that cannot be posted. A WH_GETMESSAGE hook on that thread sees every
// message it takes from its queue, in whichever modal loop it is.
#pragma once

#include <windows.h>

bool InstallIdleHook(HMODULE self, DWORD uiThread);

// Returns once the UI thread has taken everything posted before the call and
// then answered a sent message: it is waiting for input again.
void WaitIdle(HWND window);

// Posts to `target` a message that the UI thread turns, as it takes it, into
// `message` with these parameters (pointers included), after first sending
// `before` to `beforeTarget` when `before` is not 0. `data` must live until
// the next WaitIdle returns.
struct CarriedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  HWND beforeTarget;
  UINT before;
  WPARAM beforeW;
  LPARAM beforeL;
};
bool PostCarried(HWND target, const CarriedMessage *data);
