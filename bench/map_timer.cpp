// map_timer PROGRAM [ARGS...]
//
// Starts PROGRAM on $DISPLAY and waits until it maps its first top-level
// window. Prints one line: the milliseconds from the start to the map, and
// the program's peak resident memory in kilobytes (VmHWM) after it has had
// half a second to draw. Then ends the program. Exits 1 when nothing is
// mapped within 30 seconds.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

long PeakResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Waits for a MapNotify of a top-level window; false at the deadline.
bool WaitForMap(Display *display, Clock::time_point deadline) {
  const int fd = ConnectionNumber(display);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) return true;
    }
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    fd_set read;
    FD_ZERO(&read);
    FD_SET(fd, &read);
    timeval timeout{0, 10000};
    select(fd + 1, &read, nullptr, nullptr, &timeout);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: map_timer PROGRAM [ARGS...]\n");
    return 2;
  }
  Display *display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "map_timer: cannot open the display\n");
    return 2;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  const bool mapped = WaitForMap(display, start + std::chrono::seconds(30));
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long peakKb = PeakResidentKb(pid);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  if (!mapped) {
    std::fprintf(stderr, "map_timer: %s mapped no window\n", argv[1]);
    return 1;
  }
  std::printf("%.1f %ld\n", ms, peakKb);
  return 0;
}
