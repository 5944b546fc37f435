#include <errno.h>
#include <sched.h>
#include <time.h>

#include <windows.h>

#include "sim_world.h"

void WINAPI Sleep(DWORD dwMilliseconds) {
  if (const auto world = qvsim::CurrentWorld()) world->TraceSleep(dwMilliseconds);
  if (dwMilliseconds == 0) {
    sched_yield();  // Sleep(0) gives up the rest of the time slice
    return;
  }
  timespec left = {(time_t)(dwMilliseconds / 1000), (long)(dwMilliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
