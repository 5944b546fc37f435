// Code page conversion. The ANSI code page (CP_ACP and the other system code
// pages) is UTF-8 here, as on a Windows system with the UTF-8 beta option;
// wide text is UTF-16, one code unit per WCHAR element. Implemented in
// platform/kernel/codepage.cpp.
#pragma once

#include "windef.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

typedef const CHAR *LPCCH;
typedef const WCHAR *LPCWCH;
typedef CHAR *LPCH;
typedef WCHAR *LPWCH;

extern "C" {

// 65001: the ANSI code page is UTF-8.
UINT WINAPI GetACP(void);

// cbMultiByte -1 converts up to and including the terminator; cchWideChar 0
// asks for the size. Ill-formed UTF-8 becomes U+FFFD (one per maximal ill-formed
// subsequence) unless MB_ERR_INVALID_CHARS makes it fail with
// ERROR_NO_UNICODE_TRANSLATION. A too small buffer returns 0 with
// ERROR_INSUFFICIENT_BUFFER after filling it with whole characters only.
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);

// The reverse. An unpaired surrogate (or an element above 0xFFFF, which UTF-16
// cannot hold) becomes U+FFFD for CP_UTF8, and the default character for the
// ANSI code page: *lpDefaultChar when given, else '?', reported through
// *lpUsedDefaultChar. For CP_UTF8 both default-character arguments must be NULL.
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar);

}  // extern "C"
