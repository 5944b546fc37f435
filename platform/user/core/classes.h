// Window classes: the program's (RegisterClassExA) and the built-in control
// and dialog classes. Class names compare case-insensitively, as in Win32.
#pragma once

#include <windows.h>

#include <string>

#include "backend.h"

namespace qvu {

struct ClassInfo {
  std::string name;
  std::string menuName;  // "#109" for an integer menu id
  QvWindowKind kind = QvKindPlain;
  WNDCLASSEXA wc{};
};

// The class called `name` (an atom as MAKEINTRESOURCE works too), or null.
const ClassInfo *FindClass(LPCSTR name);

// The dialog class every dialog box is created with.
extern const char kDialogClassName[];  // "#32770"

// Window procedures of the built-in classes.
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace qvu
