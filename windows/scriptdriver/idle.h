// Waiting until the program's UI thread is idle. A WH_GETMESSAGE hook on
// that thread sees every message it takes from its queue, in whichever
// modal loop it is.
#pragma once

#include <windows.h>

bool InstallIdleHook(HMODULE self, DWORD uiThread);

// Returns once the UI thread has taken everything posted before the call and
// then answered a sent message: it is waiting for input again.
void WaitIdle(HWND window);
