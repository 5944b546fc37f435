// Kernel services used by the programs: Sleep, the thread's last-error value
// and a few string helpers. Implemented in platform/kernel.
#pragma once

#include <string.h>

#include "windef.h"

#define ZeroMemory(p, n) memset((p), 0, (n))
#define FillMemory(p, n, v) memset((p), (v), (n))
#define CopyMemory(d, s, n) memcpy((d), (s), (n))
#define MoveMemory(d, s, n) memmove((d), (s), (n))

extern "C" {

// Blocks the calling thread for `dwMilliseconds`. When the simulated world
// names a trace file, each call also appends the line "sleep N" to it.
void WINAPI Sleep(DWORD dwMilliseconds);

// Per-thread, as on Windows.
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);

// NULL counts as the empty string, as on Windows.
int WINAPI lstrlenA(LPCSTR lpString);
// Copies at most iMaxLength - 1 bytes and always terminates (iMaxLength > 0).
// Returns lpString1, or NULL when either pointer is NULL.
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);

}  // extern "C"
