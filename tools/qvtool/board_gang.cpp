/*
 * Gives each board a thread, and parks one more thread in the multithreaded apartment from before
 * the first worker starts until after the last is joined.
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
    // With no apartment joined nothing is bound, yet work still gets its call, with null.
    const bool bound = SUCCEEDED(joined) && BindPlace(place, &board);
    work(slot, bound ? &board : nullptr);
  }
  if (SUCCEEDED(joined)) CoUninitialize();
}

}  // namespace

ApartmentHold::ApartmentHold() {
  holder_ = std::thread([this] {
    const HRESULT joined = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::unique_lock<std::mutex> hold(lock_);
    // Set even when joining failed, or the constructor would wait forever.
    joined_ = true;
    changed_.notify_all();
    changed_.wait(hold, [this] { return leave_; });
    hold.unlock();
    if (SUCCEEDED(joined)) CoUninitialize();
  });
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return joined_; });
}

ApartmentHold::~ApartmentHold() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    leave_ = true;
  }
  changed_.notify_all();
  holder_.join();
}

void RunOnEveryBoard(const std::vector<BoardPlace> &places,
                     const std::function<void(size_t slot, BoundBoard *board)> &work) {
  const ApartmentHold apartment;
  std::vector<std::thread> workers;
  workers.reserve(places.size());
  for (size_t slot = 0; slot < places.size(); ++slot) {
    // std::thread copies its arguments, hence the cref; the referred objects outlive the threads
    // because the loop below joins them before returning.
    workers.emplace_back(Worker, std::cref(places[slot]), slot, std::cref(work));
  }
  for (std::thread &w : workers) w.join();
}
