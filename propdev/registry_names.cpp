#include "registry_names.h"

#include <string.h>

#include "device_names.h"

namespace {

// The value is queried into 256 bytes, as the driver's setup writes it.
const DWORD kValueBufferSize = 256;

bool ReadDriverName(const char *keyName, const char *valueName, char *ansiOut, WCHAR *wideOut) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  BYTE value[kValueBufferSize];
  DWORD size = sizeof value;
  LONG status = RegQueryValueExA(key, valueName, nullptr, nullptr, value, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || size > sizeof value) return false;

  // A value that fills all 256 bytes may carry no terminator, so the text is
  // terminated in a buffer one byte longer: the text ends at the first NUL or
  // after the bytes stored.
  char text[kValueBufferSize + 1];
  memcpy(text, value, size);
  text[size] = '\0';

  if (ansiOut != nullptr) memcpy(ansiOut, text, strlen(text) + 1);
  if (wideOut != nullptr) {
    // 256 bytes never make more than 256 UTF-16 units; an unconvertible text
    // still leaves an empty, terminated result.
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wideOut, kNameBufferSize) <= 0) wideOut[0] = 0;
    wideOut[kNameBufferSize - 1] = 0;
  }
  return true;
}

}  // namespace

bool ReadCaptureSourceName(char *ansiOut, WCHAR *wideOut) {
  return ReadDriverName("System\\CurrentControlSet\\Services\\USB6200\\TwainDS", "DSName", ansiOut,
                        wideOut);
}

bool ReadAudioDeviceName(char *ansiOut, WCHAR *wideOut) {
  return ReadDriverName("System\\CurrentControlSet\\Services\\USB6200\\Audio", "DeviceName",
                        ansiOut, wideOut);
}
