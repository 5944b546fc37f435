#include "serial_books.h"

#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "utc_text.h"
#include "serial_counter.h"
#include "station_log.h"

std::string HostName() {
#ifdef _WIN32
  char name[256];
  DWORD size = sizeof name;
  if (GetComputerNameA(name, &size)) return std::string(name, size);
#else
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') return name;
#endif
  return "station";
}

namespace {

// The counter's value that records number and `more` after it. Past the
// largest number the counter would wrap: 0 has it refuse, as for one board.
uint64_t RecordUpTo(uint64_t number, size_t more) {
  if (number == UINT64_MAX) return 0;
  const uint64_t room = UINT64_MAX - number - 1;
  return number + 1 + (more < room ? more : room);
}

class CounterBook final : public SerialBook {
 public:
  CounterBook(std::unique_ptr<CounterLock> counter, uint64_t next, std::string pattern, StationLog *log,
              bool sameBoard)
      : counter_(std::move(counter)),
        next_(next),
        recorded_(next),
        pattern_(std::move(pattern)),
        log_(log),
        sameBoard_(sameBoard) {}

  // Called in list order, one board at a time: next_ needs no lock.
  bool Take(size_t slot, const BoardFacts &facts, const PlaceSerialFn &place, const PlaceKnownFn &known,
            BoardSerial *out, std::string *error) override {
    std::string sha;
    // A serial the part holds that was given out here is programmed again
    // when its last row was on this port (or the operator says it is that
    // board); given elsewhere, it is refused. A reservation left open goes
    // to no other board.
    LoggedSerial last;
    bool given = false;
    if (log_ != nullptr && !facts.held.empty() && !log_->LastOf(facts.held, &last, &given, error)) return false;
    // Without a log, what this run gave is all there is to know (a station
    // sees its own boards again).
    if (log_ == nullptr && !facts.held.empty()) given = GivenHere(facts.held, &last);
    if (given) {
      if (last.path != facts.path && !sameBoard_) {
        *error = GivenElsewhere(facts.held, "this station", last.path, last.time, last.result);
        return false;
      }
      // Two parts of one run holding one serial are not both that board.
      if (!Adopt(facts.held)) {
        *error = facts.held + " is held by another board of this run as well: not programmed again";
        return false;
      }
      if (!known(facts.held, &sha, error)) return false;
      out->serial = facts.held;
      out->adopted = true;
    } else {
      // The number is recorded before the board is written: one never
      // recorded would be handed out again by the next run. The boards
      // waiting behind this one get theirs in the same record; the lock held
      // for the run keeps them this run's until Close.
      if (next_ >= recorded_) {
        const uint64_t upto = RecordUpTo(next_, facts.readyAfter);
        if (!counter_->WriteNext(upto, error)) return false;
        recorded_ = upto;
      }
      out->number = next_++;
      SetTaken(slot, out->number, true);  // until the board is written: the number can go back
      if (!place(out->number, &out->serial, &sha, error)) return false;
    }
    Given(out->serial, facts.path, "reserved");
    if (log_ == nullptr) {
      SetUnheld(slot, false);
      return true;
    }
    LogRow row;
    row.when = std::time(nullptr);
    row.device = facts.device;
    row.serial = out->serial;
    row.result = "reserved";
    row.sha256 = sha;
    row.path = facts.path;
    row.pattern = pattern_;
    if (!log_->Append(row, error)) return false;
    SetUnheld(slot, false);
    return true;
  }

  bool Record(size_t slot, const BoardSerial &serial, const BoardOutcome &outcome, std::string *) override {
    SetUnheld(slot, !outcome.ok && !outcome.partMayHold);
    Given(serial.serial, std::string(), outcome.ok ? "ok" : "failed: " + outcome.why);
    return true;
  }

  void Left(const BoardSerial &serial) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (serial.adopted) adopted_.erase(serial.serial);
  }

  // The counter holds one number: a number goes back only while it is the
  // last one taken; every other is named in its board's result and log rows.
  void Close() override {
    uint64_t next = next_;
    {
      std::lock_guard<std::mutex> hold(lock_);
      // By number, largest first: each given back lets the one below go.
      std::map<uint64_t, bool, std::greater<uint64_t>> numbers;
      for (const auto &slot : taken_) numbers[slot.second.number] = slot.second.unheld;
      for (const auto &number : numbers) {
        if (number.first + 1 != next || !number.second) break;
        next = number.first;
      }
    }
    std::string error;
    if (next != recorded_) counter_->WriteNext(next, &error);
  }

 private:
  std::unique_ptr<CounterLock> counter_;
  uint64_t next_;      // the next number to give
  uint64_t recorded_;  // the counter's value: next_, or past it by the numbers recorded ahead
  const std::string pattern_;
  StationLog *log_;
  const bool sameBoard_;
  // This run's serials: where each was given and how its board ended.
  void Given(const std::string &serial, const std::string &path, const std::string &result) {
    const std::string when = UtcText(std::time(nullptr));
    std::lock_guard<std::mutex> hold(lock_);
    LoggedSerial &row = given_[serial];
    row.time = when;
    row.result = result;
    if (!path.empty()) row.path = path;
  }
  bool GivenHere(const std::string &serial, LoggedSerial *last) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto at = given_.find(serial);
    if (at == given_.end()) return false;
    *last = at->second;
    return true;
  }
  bool Adopt(const std::string &serial) {
    std::lock_guard<std::mutex> hold(lock_);
    return adopted_.insert(serial).second;
  }
  void SetTaken(size_t slot, uint64_t number, bool unheld) {
    std::lock_guard<std::mutex> hold(lock_);
    taken_[slot] = {number, unheld};
  }
  void SetUnheld(size_t slot, bool unheld) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto at = taken_.find(slot);
    if (at != taken_.end()) at->second.unheld = unheld;
  }

  // The number a slot took from the counter, and whether it failed without
  // reaching the part.
  struct Taken {
    uint64_t number = 0;
    bool unheld = false;
  };
  // Guards adopted_, taken_ and given_: a station's workers take, record and leave
  // while others do.
  std::mutex lock_;
  std::set<std::string> adopted_;  // serials of parts in this run programmed again
  std::map<size_t, Taken> taken_;  // by slot: only the slots that took a number
  std::map<std::string, LoggedSerial> given_;  // by serial: this run's
};

}  // namespace

std::string GivenElsewhere(const std::string &serial, const std::string &where, const std::string &path,
                           const std::string &when, const std::string &state) {
  return serial + " was given at " + where + " on " + path + " at " + when + " (" + state +
         "): this part holds another board's serial; if this is that board, run again with --same-board";
}

std::unique_ptr<SerialBook> OpenCounterBook(const std::string &path, const std::string &pattern, StationLog *log,
                                            bool sameBoard, bool *unreadable, std::string *error) {
  std::unique_ptr<CounterLock> counter(new CounterLock(path));
  uint64_t next = 0;
  *unreadable = true;
  if (!counter->Acquire(error) || !counter->ReadNext(&next, error)) return nullptr;
  *unreadable = false;
  // A counter that cannot take a number is found before any board is
  // touched: its value written again, unchanged.
  if (!counter->WriteNext(next, error)) return nullptr;
  return std::unique_ptr<SerialBook>(new CounterBook(std::move(counter), next, pattern, log, sameBoard));
}
