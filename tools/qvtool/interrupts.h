// Ctrl-C and SIGTERM (on Windows: Ctrl-C, Ctrl-Break and closing the
// console) are noted, not obeyed at once: the board being written stops at
// its next transfer, still gets its result and log line, and the run then
// ends with 128 + the signal's number, as a shell reports a killed program.
#pragma once

// Installs the handlers; call once, before the first board.
void WatchInterrupts();

// 0 while no interrupt came; else the signal's number (2 SIGINT, 15 SIGTERM).
int InterruptSignal();
