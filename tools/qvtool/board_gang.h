// Every board at once: one worker thread per board. Each worker joins the
// multithreaded COM apartment itself and binds its own capture filter there,
// as an in-process server's objects belong to the apartment that made them;
// nothing of one worker's board is touched by another.
#pragma once

#include <functional>
#include <vector>

#include "device_session.h"

// Runs work(slot, board) for every place, each on its own thread, and returns
// when all have ended. slot is the place's position in `places`; board is
// null when the board could not be bound in the worker (work still runs, to
// report it). work must guard whatever it shares with the other workers.
void RunOnEveryBoard(const std::vector<BoardPlace> &places,
                     const std::function<void(size_t slot, BoundBoard *board)> &work);
