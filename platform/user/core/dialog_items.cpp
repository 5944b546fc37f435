// Calls that address a dialog's controls by id.
#include <windows.h>

#include <ctype.h>
#include <stdio.h>

#include "core/window.h"

// Looks among the direct children only, first match in creation order.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
  qvu::WindowPtr d = qvu::Find(dialog);
  if (!d) return nullptr;
  for (HWND c : d->children) {
    qvu::WindowPtr w = qvu::Find(c);
    if (w && w->id == id) return c;
  }
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND h) {
  qvu::WindowPtr w = qvu::Find(h);
  return w && w->parent ? w->id : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buf, int n) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (buf && n > 0) buf[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, buf, n));
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[16];
  if (isSigned)
    snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else
    snprintf(text, sizeof text, "%u", value);
  return SetDlgItemTextA(dialog, id, text);
}

// Leading and trailing blanks are allowed; anything else, or a value out of
// range, fails with 0 and *translated FALSE.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  int n = GetWindowTextLengthA(c);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  GetWindowTextA(c, &text[0], n + 1);
  const char *p = text.c_str();
  while (*p == ' ') ++p;
  bool negative = false;
  if (isSigned && *p == '-') negative = true, ++p;
  if (!isdigit(static_cast<unsigned char>(*p))) return 0;
  unsigned long long v = 0;
  while (isdigit(static_cast<unsigned char>(*p))) {
    v = v * 10 + static_cast<unsigned>(*p++ - '0');
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  if (isSigned && v > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (translated) *translated = TRUE;
  return negative ? static_cast<UINT>(0u - static_cast<UINT>(v)) : static_cast<UINT>(v);
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}

// Marks `checkId` and clears every other button whose id lies in
// [firstId, lastId]; sends no notification.
BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  qvu::WindowPtr d = qvu::Find(dialog);
  if (!d) return FALSE;
  std::vector<HWND> children = d->children;
  for (HWND c : children) {
    qvu::WindowPtr w = qvu::Find(c);
    if (!w || w->id < firstId || w->id > lastId) continue;
    SendMessageA(c, BM_SETCHECK, w->id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessageA(c, BM_GETCHECK, 0, 0)) : 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, msg, wp, lp) : 0;
}

// Keyboard input reaches dialogs through input.h, not through the queue.
BOOL WINAPI IsDialogMessageA(HWND, LPMSG) {
  return FALSE;
}
