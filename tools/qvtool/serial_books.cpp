#include "serial_books.h"

#include <ctime>
#include <mutex>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "ledger_store.h"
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

class CounterBook final : public SerialBook {
 public:
  CounterBook(std::unique_ptr<CounterLock> counter, uint64_t next, std::string pattern, StationLog *log,
              size_t count)
      : counter_(std::move(counter)), next_(next), pattern_(std::move(pattern)), log_(log), taken_(count, 0),
        unheld_(count, 0) {}

  bool Prepare(size_t, std::string *) override { return true; }

  // Called in list order, one board at a time: next_ needs no lock.
  bool Take(size_t slot, const BoardFacts &facts, const PlaceSerialFn &place, const PlaceKnownFn &known,
            BoardSerial *out, std::string *error) override {
    std::string sha;
    std::string serial;
    bool given = false;
    // What this station's log says: a serial the part holds that was given
    // out here is programmed again; a reservation a killed run left open on
    // this port goes to this board.
    if (log_ != nullptr && !facts.held.empty() && !log_->GivenOut(pattern_, facts.held, &given, error)) return false;
    if (given) {
      serial = facts.held;
      out->adopted = true;
    } else if (log_ != nullptr && !log_->OpenOnPath(pattern_, facts.path, &serial, error)) {
      return false;
    }
    if (!serial.empty()) {
      if (!known(serial, &sha, error)) return false;
      out->serial = serial;
    } else {
      // The number is recorded before the board is written: one never
      // recorded would be handed out again by the next run. Past the largest
      // number the counter would wrap: 0 has it refuse.
      if (!counter_->WriteNext(next_ + 1, error)) return false;
      out->number = next_++;
      taken_[slot] = out->number;
      if (!place(out->number, &out->serial, &sha, error)) {
        unheld_[slot] = true;  // never written: the number can go back
        return false;
      }
    }
    if (log_ == nullptr) return true;
    LogRow row;
    row.when = std::time(nullptr);
    row.device = facts.device;
    row.serial = out->serial;
    row.result = "reserved";
    row.sha256 = sha;
    row.path = facts.path;
    row.pattern = pattern_;
    return log_->Append(row, error);
  }

  bool Record(size_t slot, const BoardSerial &, bool ok, bool partMayHold, int, const std::string &,
              std::string *) override {
    unheld_[slot] = !ok && !partMayHold;
    return true;
  }

  // The counter holds one number: a number goes back only while it is the
  // last one taken; every other is named in its board's result and log rows.
  void Close() override {
    uint64_t next = next_;
    for (bool more = true; more;) {
      more = false;
      for (size_t slot = 0; slot < taken_.size(); ++slot) {
        if (taken_[slot] != 0 && taken_[slot] + 1 == next && unheld_[slot]) {
          next = taken_[slot];
          more = true;
        }
      }
    }
    std::string error;
    if (next != next_) counter_->WriteNext(next, &error);
  }

 private:
  std::unique_ptr<CounterLock> counter_;
  uint64_t next_;  // the counter's value
  const std::string pattern_;
  StationLog *log_;
  // Per slot, each written only by that slot's worker, read by Close after
  // every worker has ended: the number taken from the counter (0: none) and
  // whether it failed without reaching the part.
  std::vector<uint64_t> taken_;
  std::vector<char> unheld_;  // not vector<bool>: its slots share words
};

class LedgerBook final : public SerialBook {
 public:
  // first: the connection that found the ledger reachable, the first
  // board's (a connection costs a round trip or more: 25 ms on PostgreSQL).
  LedgerBook(std::string connection, std::string pattern, std::string station, size_t count,
             std::unique_ptr<Ledger> first)
      : connection_(std::move(connection)),
        pattern_(std::move(pattern)),
        station_(std::move(station)),
        ledgers_(count) {
    ledgers_[0] = std::move(first);
  }

  bool Prepare(size_t slot, std::string *error) override {
    if (ledgers_[slot]) return true;
    // One connect at a time: the PostgreSQL driver calls setlocale while it
    // connects, which glibc does not make safe from two threads at once
    // (ThreadSanitizer saw two workers' connects race in it).
    std::lock_guard<std::mutex> hold(connecting_);
    ledgers_[slot] = Ledger::Open(connection_, error);
    return ledgers_[slot] != nullptr;
  }

  bool Take(size_t slot, const BoardFacts &facts, const PlaceSerialFn &place, const PlaceKnownFn &known,
            BoardSerial *out, std::string *error) override {
    Ledger &ledger = *ledgers_[slot];
    Attempt attempt;
    attempt.pattern = pattern_;
    attempt.station = station_;
    attempt.device = facts.device;
    attempt.devicePath = facts.path;
    attempt.backupSha256 = facts.backupSha;
    // A part holding a serial the ledger gave out for this pattern is
    // programmed again with it: a board run again after a crash neither
    // wastes nor duplicates a number.
    LedgerRow row;
    bool found = false;
    if (!facts.held.empty() && !ledger.FindHolding(pattern_, facts.held, &row, &found, error)) return false;
    out->adopted = found;
    // Else a reservation this station left open on this port (it stopped
    // before settling it): its number goes to this board.
    if (!found && !ledger.FindOpen(pattern_, station_, facts.path, &row, &found, error)) return false;
    if (found) {
      if (!known(row.serial, &attempt.imageSha256, error)) return false;
      if (!ledger.Retake(row.id, attempt, error)) return false;
    } else {
      // Reserve asks for the serial before it writes the row: the image's
      // hash is in `attempt` by then.
      const Ledger::SerialOf serialOf = [&](uint64_t number, std::string *serial, std::string *why) {
        return place(number, serial, &attempt.imageSha256, why);
      };
      if (!ledger.Reserve(attempt, serialOf, &row, error)) return false;
    }
    out->number = static_cast<uint64_t>(row.number);
    out->serial = row.serial;
    out->row = row.id;
    return true;
  }

  bool Record(size_t slot, const BoardSerial &serial, bool ok, bool partMayHold, int wordsWritten,
              const std::string &why, std::string *error) override {
    Ledger &ledger = *ledgers_[slot];
    if (ok) return ledger.Finish(serial.row, serial.adopted ? "adopted" : "verified", wordsWritten, "", error);
    // A number the part does not hold goes back; any other stays a visible gap.
    if (!partMayHold) return ledger.Release(serial.row, why, error);
    return ledger.Finish(serial.row, "failed", wordsWritten, why, error);
  }

  void Close() override {}

 private:
  const std::string connection_;
  const std::string pattern_;
  const std::string station_;
  // One connection per board, each used by that board's worker alone.
  std::vector<std::unique_ptr<Ledger>> ledgers_;
  std::mutex connecting_;  // guards nothing but the drivers' connect
};

}  // namespace

std::unique_ptr<SerialBook> OpenCounterBook(const std::string &path, const std::string &pattern, StationLog *log,
                                            size_t count, bool *unreadable, std::string *error) {
  std::unique_ptr<CounterLock> counter(new CounterLock(path));
  uint64_t next = 0;
  *unreadable = true;
  if (!counter->Acquire(error) || !counter->ReadNext(&next, error)) return nullptr;
  *unreadable = false;
  // A counter that cannot take a number is found before any board is
  // touched: its value written again, unchanged.
  if (!counter->WriteNext(next, error)) return nullptr;
  return std::unique_ptr<SerialBook>(new CounterBook(std::move(counter), next, pattern, log, count));
}

std::unique_ptr<SerialBook> OpenLedgerBook(const std::string &connection, const std::string &pattern,
                                           const std::string &station, size_t count, std::string *error) {
  // Reached, and its tables made, before any board is touched.
  std::unique_ptr<Ledger> first = Ledger::Open(connection, error);
  if (!first) return nullptr;
  return std::unique_ptr<SerialBook>(new LedgerBook(connection, pattern, station, count, std::move(first)));
}
