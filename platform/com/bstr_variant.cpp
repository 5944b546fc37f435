/*
 * Builds strings whose byte count sits just before the text, and empties variants that may own
 * one. Callers hold a pointer to the first character, while the malloc block starts kPrefix bytes
 * earlier; Allocate hides that offset, and Block undoes it for freeing and measuring. VariantClear
 * relies on the same pair when it drops a string.
 */
#include <stdlib.h>
#include <string.h>

#include <oleauto.h>

namespace {

// Layout as on Windows: a 32-bit byte count, the characters, a terminator.
const size_t kPrefix = sizeof(uint32_t);
static_assert(kPrefix % alignof(OLECHAR) == 0, "the text must stay aligned after the prefix");

BSTR Allocate(UINT length) {
  // Keeps prefix, text and terminator within 32 bits. With 2-byte characters the longest accepted
  // length is 2147483644, a block of 4294967294 bytes.
  if (length > (UINT32_MAX - kPrefix) / sizeof(OLECHAR) - 1) return NULL;
  size_t bytes = (size_t)length * sizeof(OLECHAR);
  char *block = static_cast<char *>(malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return NULL;
  uint32_t prefix = (uint32_t)bytes;
  memcpy(block, &prefix, kPrefix);
  BSTR text = reinterpret_cast<BSTR>(block + kPrefix);
  // The terminator is not in the stored count, so text with embedded zeros keeps its full length.
  text[length] = 0;
  return text;
}

char *Block(BSTR text) {
  return reinterpret_cast<char *>(text) - kPrefix;
}

}  // namespace

BSTR WINAPI SysAllocStringLen(const OLECHAR *strIn, UINT ui) {
  BSTR text = Allocate(ui);
  if (!text) return NULL;
  // Without a source the text is zeroed, for a caller that fills it in afterwards.
  if (strIn)
    memcpy(text, strIn, (size_t)ui * sizeof(OLECHAR));
  else
    memset(text, 0, (size_t)ui * sizeof(OLECHAR));
  return text;
}

BSTR WINAPI SysAllocString(const OLECHAR *psz) {
  if (!psz) return NULL;
  UINT length = 0;
  while (psz[length] != 0) ++length;
  return SysAllocStringLen(psz, length);
}

void WINAPI SysFreeString(BSTR bstrString) {
  if (bstrString) free(Block(bstrString));
}

UINT WINAPI SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t prefix;
  memcpy(&prefix, Block(bstr), kPrefix);
  return prefix;
}

UINT WINAPI SysStringLen(BSTR pbstr) {
  return SysStringByteLen(pbstr) / sizeof(OLECHAR);
}

void WINAPI VariantInit(VARIANTARG *pvarg) {
  if (pvarg) pvarg->vt = VT_EMPTY;
}

HRESULT WINAPI VariantClear(VARIANTARG *pvarg) {
  if (!pvarg) return E_INVALIDARG;
  // A by-reference variant only borrows its value, so nothing is released. The test must precede
  // the switch, where the combined type would match no case.
  if (pvarg->vt & VT_BYREF) {
    pvarg->vt = VT_EMPTY;
    return S_OK;
  }
  switch (pvarg->vt) {
    case VT_BSTR:
      SysFreeString(pvarg->bstrVal);
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (pvarg->punkVal) pvarg->punkVal->Release();
      break;
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      break;
    default:
      // Approximation: arrays and the rarer types are not supported.
      return DISP_E_BADVARTYPE;
  }
  // Marking it empty keeps a second clear from releasing the value again.
  pvarg->vt = VT_EMPTY;
  return S_OK;
}
