#include "interrupts.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Read by every worker and the ledger's watch: an atomic, lock-free so that
// a signal handler may store it.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler stores g_signal");

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_signal = SIGINT;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_signal = SIGTERM;
      // The system ends the process when this returns: give the board being
      // written the moment it needs to finish its lines.
      Sleep(2000);
      return TRUE;
  }
  return FALSE;
}
#else
void OnSignal(int number) {
  const int saved = errno;  // the interrupted call's
  g_signal = number;
  errno = saved;
}
#endif

}  // namespace

void WatchInterrupts() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
#endif
}

int InterruptSignal() {
  return g_signal;
}
