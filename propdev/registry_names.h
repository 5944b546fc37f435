// The capture driver's registry values (HKEY_LOCAL_MACHINE, read only).
//
// Contract: true when the value was read. `ansiOut` (at least 260 bytes)
// receives the text, `wideOut` (at least 260 WCHARs) the same converted from
// the ANSI code page; both are always terminated, and a null pointer is left
// out. A value longer than 256 bytes counts as missing; the value's type is
// not looked at.
#pragma once

#include <windows.h>

// "System\CurrentControlSet\Services\USB6200\TwainDS", value "DSName": the
// friendly name of the capture filter to bind.
bool ReadCaptureSourceName(char *ansiOut, WCHAR *wideOut);
// "System\CurrentControlSet\Services\USB6200\Audio", value "DeviceName".
bool ReadAudioDeviceName(char *ansiOut, WCHAR *wideOut);
