#include "event_wait.h"

#include <FL/Fl.H>

#include <vector>

namespace qvfltk {
namespace {

// Longer than any run: FLTK's own "forever".
const double kForever = 1e20;

struct Waiter {
  bool (*done)(void *);
  void *arg;
};
std::vector<Waiter> g_waiters;  // innermost last
bool g_checkAdded = false;

void Nothing(void *) {}

// Runs after the timeouts, before FLTK decides how long to sleep: a zero
// timeout makes that sleep zero.
void WakeWhenDone(void *) {
  if (!g_waiters.empty() && g_waiters.back().done(g_waiters.back().arg))
    Fl::add_timeout(0.0, Nothing);
}

}  // namespace

void WaitUnless(bool (*done)(void *), void *arg) {
  if (done(arg)) return;
  if (!g_checkAdded) {
    Fl::add_check(WakeWhenDone);
    g_checkAdded = true;
  }
  g_waiters.push_back(Waiter{done, arg});
  Fl::wait(kForever);
  g_waiters.pop_back();
}

}  // namespace qvfltk
