// Multimedia timer resolution. Windows rounds Sleep up to the system timer
// tick (about 15.6 ms) unless a process asks for a finer one; Linux sleeps as
// asked, so here both calls only answer that the resolution is granted.
#pragma once

#include <windows.h>

typedef UINT MMRESULT;
#define TIMERR_NOERROR 0

MMRESULT WINAPI timeBeginPeriod(UINT uPeriod);
MMRESULT WINAPI timeEndPeriod(UINT uPeriod);
