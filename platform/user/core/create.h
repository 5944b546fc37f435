// Window creation shared by CreateWindowExA and the dialog builder.
#pragma once

#include <windows.h>

#include <functional>

#include "core/window.h"

namespace qvu {

struct CreateRequest {
  DWORD exStyle = 0;
  LPCSTR className = nullptr;
  LPCSTR text = nullptr;
  DWORD style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  HWND parent = nullptr;  // parent for WS_CHILD, else owner
  HMENU menu = nullptr;   // control id for WS_CHILD
  HINSTANCE instance = nullptr;
  LPVOID param = nullptr;
  // Runs on the new record before WM_NCCREATE (dialog data, dialog units).
  std::function<void(Window &)> prepare;
};

// Creates the window and sends WM_NCCREATE and WM_CREATE. Returns NULL when
// there is no backend, the class is unknown, a WS_CHILD has no live parent,
// or the window procedure refuses.
HWND CreateWindowFrom(const CreateRequest &request);

}  // namespace qvu
