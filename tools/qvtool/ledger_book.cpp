// eeprom write's numbers from the line's shared ledger: one connection for
// the station's run, its name held while the run lives.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "interrupts.h"
#include "ledger_store.h"
#include "serial_books.h"
#include "serial_pattern.h"

namespace {

using Clock = std::chrono::steady_clock;

// A ledger call that takes longer is shown as waiting.
constexpr auto kShowWait = std::chrono::seconds(2);
// How often the lease is renewed (it goes stale after 60 s).
constexpr auto kRenewEvery = std::chrono::seconds(5);
// How long a cancelled call may take to end before the run ends without it.
constexpr auto kCancelWait = std::chrono::milliseconds(500);
// How long a board's record is tried again on a new connection, once the
// one it had was lost, before the board is reported unrecorded.
constexpr auto kRecordRetry = std::chrono::seconds(20);

int64_t ProcessId() {
#ifdef _WIN32
  return static_cast<int64_t>(GetCurrentProcessId());
#else
  return static_cast<int64_t>(getpid());
#endif
}

class LedgerBook final : public SerialBook {
 public:
  LedgerBook(std::string connection, std::string pattern, std::string station, bool sameBoard, NoticeFn notice,
             std::unique_ptr<Ledger> ledger)
      : connection_(std::move(connection)),
        pattern_(std::move(pattern)),
        station_(std::move(station)),
        sameBoard_(sameBoard),
        notice_(std::move(notice)),
        ledger_(std::move(ledger)),
        watch_([this] { Watch(); }) {}

  ~LedgerBook() override { Close(); }

  // The station's name, held for the run (its wait shown, Ctrl-C ending it).
  bool Hold(bool *inUse, std::string *error) {
    Call call(*this);
    if (ledger_->HoldStation(station_, HostName(), ProcessId(), error)) return true;
    *inUse = !ledger_->lost() && error->find("in use by a live run") != std::string::npos;
    return false;
  }

  bool Take(size_t, const BoardFacts &facts, const PlaceSerialFn &place, const PlaceKnownFn &known,
            BoardSerial *out, std::string *error) override {
    Attempt attempt;
    attempt.pattern = pattern_;
    attempt.station = station_;
    attempt.device = facts.device;
    attempt.devicePath = facts.path;
    attempt.backupSha256 = facts.backupSha;
    Call call(*this);
    if (!ledger_) return Lost(error);
    LedgerRow row;
    bool found = false;
    // A part holding a serial this ledger gave: the same board again when
    // its last row is this station's on this port.
    if (!facts.held.empty() && !ledger_->FindSerial(facts.held, &row, &found, error)) return false;
    if (found) {
      if (!SerialFitsPattern(row.pattern, static_cast<uint64_t>(row.number), row.serial)) {
        *error = "ledger: row " + std::to_string(row.id) + " holds " + row.serial + ", which " + row.pattern +
                 " does not make of " + std::to_string(row.number) + ": refused";
        return false;
      }
      if ((row.station != station_ || row.devicePath != facts.path) && !sameBoard_) {
        *error = GivenElsewhere(row.serial, "station " + row.station, row.devicePath, row.startedUtc,
                                "row " + std::to_string(row.id) + ", " + row.state);
        return false;
      }
      // Two parts of one run holding one serial are not both that board.
      if (!taken_.insert(row.serial).second) {
        *error = row.serial + " is held by another board of this run as well: not programmed again";
        return false;
      }
      if (!known(facts.held, &attempt.imageSha256, error)) return false;
      LedgerRow next;
      if (!ledger_->Follow(row, attempt, &next, error)) return false;
      row = next;
      out->adopted = true;
    } else {
      // The serial is made here from the number, never read back from a row.
      const Ledger::SerialOf serialOf = [&](uint64_t number, std::string *serial, std::string *why) {
        return place(number, serial, &attempt.imageSha256, why);
      };
      if (!ledger_->Reserve(attempt, serialOf, &row, error)) return false;
    }
    out->number = static_cast<uint64_t>(row.number);
    out->serial = row.serial;
    out->row = row.id;
    return true;
  }

  bool Record(size_t, const BoardSerial &serial, const BoardOutcome &o, std::string *error) override {
    std::string state = "failed";
    if (o.ok) state = serial.adopted && o.wordsWritten == 0 ? "adopted" : o.verified ? "verified" : "written";
    // A number the part does not hold goes back; any other stays a visible gap.
    const bool release = !o.ok && !o.partMayHold && !serial.adopted;
    const auto until = Clock::now() + kRecordRetry;
    for (;;) {
      Call call(*this);
      if (ledger_) {
        const bool done = release ? ledger_->Release(serial.row, o.why, error)
                                  : ledger_->Finish(serial.row, state, o.wordsWritten, o.why, error);
        if (done) return true;
        if (!ledger_->lost()) return false;
      }
      // The connection is gone (a server restarted, a link cut): a new one,
      // the station's name held again, until the time is up or Ctrl-C.
      if (Clock::now() > until || InterruptSignal() != 0) return false;
      if (notice_) notice_("ledger: connection lost; trying again for " + serial.serial);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      std::string why;
      std::unique_ptr<Ledger> again = Ledger::Open(connection_, &why, false);
      if (again && !again->HoldStation(station_, HostName(), ProcessId(), &why)) again.reset();
      if (!again) *error = why;
      std::lock_guard<std::mutex> swap(swap_);
      ledger_ = std::move(again);
    }
  }

  void Left(const BoardSerial &serial) override {
    std::lock_guard<std::mutex> hold(use_);
    if (serial.adopted) taken_.erase(serial.serial);
  }

  void Close() override {
    {
      std::lock_guard<std::mutex> hold(stop_lock_);
      if (stopped_) return;
      stopped_ = true;
    }
    stop_.notify_all();
    watch_.join();
    std::lock_guard<std::mutex> hold(use_);
    std::lock_guard<std::mutex> swap(swap_);
    ledger_.reset();  // its name let go
  }

 private:
  // One ledger call at a time on the one connection, its start known to the
  // watch.
  class Call {
   public:
    explicit Call(LedgerBook &book) : book_(book), hold_(book.use_) {
      book_.since_ = Clock::now().time_since_epoch().count();
    }
    ~Call() { book_.since_ = 0; }

   private:
    LedgerBook &book_;
    std::lock_guard<std::mutex> hold_;
  };

  bool Lost(std::string *error) {
    *error = "ledger: the connection was lost";
    return false;
  }

  // Renews the lease while the ledger is idle, and tells of a call that
  // keeps the station waiting.
  void Watch() {
    auto renewed = Clock::now();
    Clock::time_point cancelled;
    bool told = false;
    std::unique_lock<std::mutex> wait(stop_lock_);
    while (!stop_.wait_for(wait, std::chrono::milliseconds(250), [this] { return stopped_; })) {
      const int64_t since = since_;
      const auto started = Clock::time_point(Clock::duration(since));
      if (since != 0 && Clock::now() - started > kShowWait && !told && notice_) {
        notice_("waiting for the ledger...");
        told = true;
      }
      if (since == 0) told = false;
      // Ctrl-C ends a wait for the ledger (a lock held elsewhere) at once:
      // the call fails, and nothing is recorded of it.
      if (since != 0 && InterruptSignal() != 0) {
        if (cancelled == Clock::time_point()) {
          cancelled = Clock::now();
          std::lock_guard<std::mutex> swap(swap_);
          if (ledger_) ledger_->Cancel();
        } else if (Clock::now() - cancelled > kCancelWait) {
          // A driver that cannot stop its wait (SQLite's busy handler): the
          // run ends here. The call's transaction was never committed; a
          // board cut short is left unsigned, its reservation open.
          if (notice_) notice_("interrupted while waiting for the ledger");
          std::_Exit(128 + InterruptSignal());
        }
      }
      if (Clock::now() - renewed < kRenewEvery) continue;
      std::unique_lock<std::mutex> use(use_, std::try_to_lock);
      if (!use.owns_lock()) continue;
      std::string error;
      if (ledger_) ledger_->RenewStation(&error);
      renewed = Clock::now();
    }
  }

  const std::string connection_;
  const std::string pattern_;
  const std::string station_;
  const bool sameBoard_;
  const NoticeFn notice_;
  std::mutex use_;  // the connection, one thread at a time; and taken_
  std::set<std::string> taken_;  // serials of parts this run programs again
  std::unique_ptr<Ledger> ledger_;
  std::mutex swap_;  // ledger_ replaced, or cancelled from the watch
  std::atomic<int64_t> since_{0};  // when the current call began; 0: none
  std::mutex stop_lock_;
  std::condition_variable stop_;
  bool stopped_ = false;
  std::thread watch_;  // last: started once the rest is made
};

}  // namespace

std::unique_ptr<SerialBook> OpenLedgerBook(const std::string &connection, const std::string &pattern,
                                           const std::string &station, bool sameBoard, const NoticeFn &notice,
                                           bool *inUse, std::string *error) {
  // Reached, its tables there, and the station's name held before any
  // board is touched.
  *inUse = false;
  std::unique_ptr<Ledger> ledger = Ledger::Open(connection, error);
  if (!ledger) return nullptr;
  std::unique_ptr<LedgerBook> book(new LedgerBook(connection, pattern, station, sameBoard, notice, std::move(ledger)));
  if (!book->Hold(inUse, error)) return nullptr;
  return book;
}
