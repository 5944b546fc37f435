/*
 * Both calls accept whatever period is asked for and change nothing.
 */
#include <mmsystem.h>

MMRESULT WINAPI timeBeginPeriod(UINT) {
  return TIMERR_NOERROR;
}

MMRESULT WINAPI timeEndPeriod(UINT) {
  return TIMERR_NOERROR;
}
