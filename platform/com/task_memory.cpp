#include <stdlib.h>

#include <objbase.h>

// Task memory is the C heap. A zero-byte request still gets a unique block,
// as on Windows.
LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) {
  return malloc(cb ? cb : 1);
}

LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  return realloc(pv, cb ? cb : 1);
}

void WINAPI CoTaskMemFree(LPVOID pv) {
  free(pv);
}
