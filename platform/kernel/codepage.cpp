// UTF-8 <-> UTF-16 for every code page we accept (the ANSI code page is
// UTF-8). Ill-formed input is replaced, one replacement per maximal ill-formed
// subsequence as Unicode recommends and current Windows does.
#include <string.h>

#include <windows.h>

namespace {

const uint32_t kReplacement = 0xFFFD;
const uint32_t kInvalid = 0xFFFFFFFF;

bool IsAnsiCodePage(UINT cp) {
  return cp == CP_ACP || cp == CP_OEMCP || cp == CP_MACCP || cp == CP_THREAD_ACP;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Decodes one UTF-8 sequence at s[*i] (n bytes in all) and advances *i past
// it; an ill-formed sequence gives kInvalid and advances past its maximal
// well-formed prefix (at least one byte).
uint32_t DecodeUtf8(const unsigned char *s, size_t n, size_t *i) {
  unsigned char b = s[*i];
  if (b < 0x80) {
    ++*i;
    return b;
  }
  int need;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the first continuation byte
  uint32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;  // no overlong forms
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    ++*i;
    return kInvalid;
  }
  size_t at = *i + 1;
  for (int k = 0; k < need; ++k, ++at) {
    if (at >= n || s[at] < lo || s[at] > hi) {
      *i = at;
      return kInvalid;
    }
    cp = cp << 6 | (s[at] & 0x3F);
    lo = 0x80, hi = 0xBF;
  }
  *i = at;
  return cp;
}

// Decodes one code point of UTF-16 held in 32-bit elements; a lone surrogate
// or an element that is no UTF-16 code unit gives kInvalid.
uint32_t DecodeUtf16(const WCHAR *s, size_t n, size_t *i) {
  uint32_t u = (uint32_t)s[(*i)++];
  if (u > 0xFFFF || (u >= 0xDC00 && u <= 0xDFFF)) return kInvalid;
  if (u < 0xD800 || u > 0xDBFF) return u;
  if (*i < n) {
    uint32_t low = (uint32_t)s[*i];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++*i;
      return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return kInvalid;
}

int EncodeUtf8(uint32_t cp, char *out) {
  if (cp < 0x80) {
    out[0] = (char)cp;
    return 1;
  }
  if (cp < 0x800) {
    out[0] = (char)(0xC0 | cp >> 6);
    out[1] = (char)(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = (char)(0xE0 | cp >> 12);
    out[1] = (char)(0x80 | (cp >> 6 & 0x3F));
    out[2] = (char)(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = (char)(0xF0 | cp >> 18);
  out[1] = (char)(0x80 | (cp >> 12 & 0x3F));
  out[2] = (char)(0x80 | (cp >> 6 & 0x3F));
  out[3] = (char)(0x80 | (cp & 0x3F));
  return 4;
}

// The default character for the ANSI code page: the first character of
// lpDefaultChar when it is one whole UTF-8 character, else '?'.
int DefaultChar(LPCCH given, char *out) {
  if (given && given[0] != '\0') {
    size_t len = strnlen(given, 4), i = 0;
    uint32_t cp = DecodeUtf8(reinterpret_cast<const unsigned char *>(given), len, &i);
    if (cp != kInvalid) return EncodeUtf8(cp, out);
  }
  out[0] = '?';
  return 1;
}

}  // namespace

UINT WINAPI GetACP(void) {
  return CP_UTF8;
}

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
  if (CodePage != CP_UTF8 && !IsAnsiCodePage(CodePage)) return Fail(ERROR_INVALID_PARAMETER);
  DWORD allowed = MB_ERR_INVALID_CHARS | (CodePage == CP_UTF8 ? 0 : MB_PRECOMPOSED);
  if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr))
    return Fail(ERROR_INVALID_PARAMETER);

  const unsigned char *src = reinterpret_cast<const unsigned char *>(lpMultiByteStr);
  size_t n = cbMultiByte == -1 ? strlen(lpMultiByteStr) + 1 : (size_t)cbMultiByte;
  size_t written = 0;
  for (size_t i = 0; i < n;) {
    uint32_t cp = DecodeUtf8(src, n, &i);
    if (cp == kInvalid) {
      if (dwFlags & MB_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      cp = kReplacement;
    }
    size_t units = cp >= 0x10000 ? 2 : 1;
    if (cchWideChar > 0) {
      if (written + units > (size_t)cchWideChar) return Fail(ERROR_INSUFFICIENT_BUFFER);
      if (units == 2) {
        lpWideCharStr[written] = (WCHAR)(0xD800 + ((cp - 0x10000) >> 10));
        lpWideCharStr[written + 1] = (WCHAR)(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        lpWideCharStr[written] = (WCHAR)cp;
      }
    }
    written += units;
    if (written > 0x7FFFFFFF) return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  return (int)written;
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
  bool ansi = IsAnsiCodePage(CodePage);
  if (CodePage != CP_UTF8 && !ansi) return Fail(ERROR_INVALID_PARAMETER);
  DWORD allowed = WC_ERR_INVALID_CHARS;
  if (ansi) allowed |= WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
  if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
  if (!ansi && (lpDefaultChar || lpUsedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER);
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr))
    return Fail(ERROR_INVALID_PARAMETER);

  size_t n = (size_t)cchWideChar;
  if (cchWideChar == -1) {
    n = 0;
    while (lpWideCharStr[n] != 0) ++n;
    ++n;
  }
  char fallback[4];
  int fallbackSize =
      ansi ? DefaultChar(lpDefaultChar, fallback) : EncodeUtf8(kReplacement, fallback);
  bool usedDefault = false;
  size_t written = 0;
  for (size_t i = 0; i < n;) {
    char bytes[4];
    int size;
    uint32_t cp = DecodeUtf16(lpWideCharStr, n, &i);
    if (cp == kInvalid) {
      if (dwFlags & WC_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      memcpy(bytes, fallback, (size_t)fallbackSize);
      size = fallbackSize;
      usedDefault = ansi;
    } else {
      size = EncodeUtf8(cp, bytes);
    }
    if (cbMultiByte > 0) {
      if (written + (size_t)size > (size_t)cbMultiByte) return Fail(ERROR_INSUFFICIENT_BUFFER);
      memcpy(lpMultiByteStr + written, bytes, (size_t)size);
    }
    written += (size_t)size;
    if (written > 0x7FFFFFFF) return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  return (int)written;
}
