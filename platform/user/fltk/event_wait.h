// Waiting for the next event in our loops (modal dialogs, message boxes).
// Fl::wait() runs due timeouts and checks first and then sleeps until an
// event arrives; when one of those callbacks ended the loop (a timeout that
// answers a box, as tests use), the sleep would last until some unrelated
// event. A check registered here turns that into an immediate return.
#pragma once

namespace qvfltk {

// Handles the next event(s) unless done(arg) already holds. Nested calls
// watch only the innermost condition.
void WaitUnless(bool (*done)(void *), void *arg);

}  // namespace qvfltk
