/*
 * Starts one thread per place, lets each join COM, bind its board and run the caller's work, and
 * joins them all. The threads hold references to places and work, so both must outlive them.
 */
#include "board_gang.h"

#include <objbase.h>

#include <thread>

namespace {

void Worker(const BoardPlace &place, size_t slot,
            const std::function<void(size_t, BoundBoard *)> &work) {
  const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    BoundBoard board;  // released before the apartment ends
    const bool bound = SUCCEEDED(joined) && BindPlace(place, &board);
    work(slot, bound ? &board : nullptr);
  }
  // A successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize; a failed one must
  // have none.
  if (SUCCEEDED(joined)) CoUninitialize();
}

}  // namespace

void RunOnEveryBoard(const std::vector<BoardPlace> &places,
                     const std::function<void(size_t slot, BoundBoard *board)> &work) {
  std::vector<std::thread> workers;
  workers.reserve(places.size());
  for (size_t slot = 0; slot < places.size(); ++slot) {
    workers.emplace_back(Worker, std::cref(places[slot]), slot, std::cref(work));
  }
  for (std::thread &w : workers) w.join();
}
