// The gang's turn: boards take their numbers in list order, a board that
// leaves early still passes its turn on, and a turn passed by a thread that
// does not hold it stops the program rather than let two boards in at once.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "list_order.h"

namespace {

// Four workers started last board first; the second leaves before its turn
// (its Turn passes on as it goes). The others take the step in list order,
// and what each did under the turn is seen by the next without a lock of
// its own (ThreadSanitizer holds the turn to that).
TEST(GangTurn, ListOrderEvenWhenABoardLeavesBeforeItsTurn) {
  ListOrder order;
  std::vector<size_t> took;
  std::vector<std::thread> workers;
  std::promise<void> allDone;
  std::future<void> done = allDone.get_future();
  std::thread watcher([&] {
    for (size_t slot = 4; slot-- > 0;) {
      workers.emplace_back([&order, &took, slot] {
        Turn turn(order, slot);
        if (slot == 1) return;  // failed at its first read
        turn.Wait();
        took.push_back(slot);
        turn.Pass();
      });
    }
    for (std::thread &w : workers) w.join();
    allDone.set_value();
  });
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    std::fprintf(stderr, "the boards after the one that left never got their turn\n");
    std::abort();  // the workers cannot be joined
  }
  watcher.join();
  EXPECT_EQ((std::vector<size_t>{0, 2, 3}), took);
}

enum class Passer { OtherSlot, NeverWaited, OtherThread };

struct WrongPass {
  const char *name;
  Passer passer;
  const char *message;
};

// Each row passes a turn its thread does not hold: the check fires.
TEST(GangTurn, ATurnPassedByAThreadThatDoesNotHoldItStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static const WrongPass kRows[] = {
      {"the next board's turn, while the first holds it", Passer::OtherSlot,
       "board 2 passed a turn it does not hold"},
      {"its own slot, never waited for", Passer::NeverWaited,
       "board 1 passed a turn it does not hold"},
      {"the slot another thread waited for", Passer::OtherThread,
       "board 1 passed a turn it does not hold"},
  };
  for (const WrongPass &row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_DEATH(
        {
          ListOrder order;
          switch (row.passer) {
            case Passer::OtherSlot:
              order.Wait(0);
              order.Pass(1);
              break;
            case Passer::NeverWaited:
              order.Pass(0);
              break;
            case Passer::OtherThread:
              std::thread([&] { order.Wait(0); }).join();
              order.Pass(0);
              break;
          }
        },
        row.message);
  }
  // The same steps by the holder go through.
  ListOrder order;
  for (size_t slot = 0; slot < 3; ++slot) {
    order.Wait(slot);
    order.Pass(slot);
  }
}

}  // namespace
