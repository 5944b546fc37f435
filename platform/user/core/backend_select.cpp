// Choosing the backend at run time (see QvGetBackend in backend.h).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "backend.h"
#include "core/window.h"
#include "headless/headless_backend.h"
#include "headless/script_driver.h"

namespace {

// Stays null until QvSetScreenBackend is called, so a program without a screen backend can still
// run headless.
const QvBackend *(*g_screenBackend)(void) = nullptr;

// A non-empty QV_UI_SCRIPT wins over QV_UI, and a script that fails to load ends the choice
// instead of falling through. QV_UI values other than "headless" lead to the screen backend.
const QvBackend *ChooseFromEnvironment(std::string *why) {
  const char *script = getenv("QV_UI_SCRIPT");
  const char *ui = getenv("QV_UI");
  if (script && *script) {
    if (!QvHeadlessUseScriptFile(script, why)) return nullptr;
    return QvHeadlessBackend();
  }
  if (ui && strcmp(ui, "headless") == 0) {
    QvHeadlessConfigure(QvHeadlessIo{});  // no input at all
    return QvHeadlessBackend();
  }
  if (g_screenBackend != nullptr) return g_screenBackend();
  *why = "this program has no screen backend; set QV_UI=headless or QV_UI_SCRIPT=file";
  return nullptr;
}

}  // namespace

void QvSetScreenBackend(const QvBackend *(*screen)(void)) {
  g_screenBackend = screen;
}

const QvBackend *QvGetBackend(void) {
  qvu::UserState &s = qvu::State();
  if (s.backendChosen) return s.backend;
  // Set before the attempt, so a failure is remembered: later calls return null without opening or
  // printing again.
  s.backendChosen = true;
  std::string why;
  const QvBackend *b = ChooseFromEnvironment(&why);
  if (b && b->open && !b->open(&why)) b = nullptr;
  if (!b) fprintf(stderr, "cannot create windows: %s\n", why.c_str());
  s.backend = b;
  return b;
}

bool QvInstallBackend(const QvBackend *backend) {
  qvu::UserState &s = qvu::State();
  s.backendChosen = true;
  // Cleared first, so a failed open leaves no backend, and QvGetBackend will not turn to the
  // environment afterwards.
  s.backend = nullptr;
  std::string why;
  if (!backend || (backend->open && !backend->open(&why))) {
    if (backend) fprintf(stderr, "cannot create windows: %s\n", why.c_str());
    return false;
  }
  s.backend = backend;
  return true;
}
