// The thread's last-error value and the lstr helpers.
#include <string.h>

#include <windows.h>

namespace {
// One value per thread, so a failure elsewhere cannot replace the code a caller is about to read.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD WINAPI GetLastError(void) {
  return t_lastError;
}

void WINAPI SetLastError(DWORD dwErrCode) {
  t_lastError = dwErrCode;
}

int WINAPI lstrlenA(LPCSTR lpString) {
  return lpString ? (int)strlen(lpString) : 0;
}

LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  if (!lpString1 || !lpString2) return NULL;
  if (iMaxLength <= 0) return lpString1;
  int i = 0;
  // Leaves room for the terminator: with iMaxLength 4, "abcdef" becomes "abc".
  for (; i < iMaxLength - 1 && lpString2[i] != '\0'; ++i) lpString1[i] = lpString2[i];
  lpString1[i] = '\0';
  return lpString1;
}
