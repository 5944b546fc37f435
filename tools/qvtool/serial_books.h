// Where eeprom write's serial numbers come from and where what became of
// each is kept: the counter file of one station, or the ledger a line of
// stations shares (--ledger). Boards take their numbers one at a time in list
// order (the caller sees to it), each from its own worker thread.
//
// The rules, alike for both: a number once given reaches at most one part.
// A reservation belongs to the board it was taken for; one whose run ended
// before settling it goes to no other board: the next run that finds the part
// holding exactly that serial (signed) settles it, else it stays open (the
// audit shows it) until closed by hand, and its number is never handed out
// again. A part already holding a serial given here is programmed again with
// it only when plainly the same board (its last record is this station's on
// this port), or when the operator says it is (--same-board); else refused,
// saying where and when the serial was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

class StationLog;

// A board's number and serial, and how it came by them.
struct BoardSerial {
  uint64_t number = 0;
  std::string serial;
  bool adopted = false;  // the part already held it: programmed again with it
  int64_t row = 0;       // the ledger's row for this attempt
};

// What the book needs to know of a board before it gives it a number.
struct BoardFacts {
  std::string device;      // its name
  std::string path;        // its device path
  std::string held;        // the serial its part holds (signed), else empty
  std::string backupSha;   // SHA-256 of what the part held, or empty
  size_t readyAfter = 0;   // boards after it, their parts read, waiting to take numbers
};

// What became of a board that took a number.
struct BoardOutcome {
  bool ok = false;        // written (and read back, when verified)
  bool verified = false;  // read back
  bool partMayHold = false;  // a failed write that never signed the part does not
  int wordsWritten = 0;
  std::string why;  // why it failed
};

// Expands the pattern for a number and places it in the board's image; false
// with why when it cannot (e.g. it does not fit the string area). Leaves the
// image's SHA-256 in *imageSha.
using PlaceSerialFn = std::function<bool(uint64_t number, std::string *serial, std::string *imageSha, std::string *why)>;
// Places a serial the board already has (adopted): false with why.
using PlaceKnownFn = std::function<bool(const std::string &serial, std::string *imageSha, std::string *why)>;
// Tells the operator something while the run goes on (waiting for the ledger).
using NoticeFn = std::function<void(const std::string &text)>;

class SerialBook {
 public:
  virtual ~SerialBook() = default;
  // In list order: the board's number, placed in its image.
  virtual bool Take(size_t slot, const BoardFacts &facts, const PlaceSerialFn &place, const PlaceKnownFn &known,
                    BoardSerial *out, std::string *error) = 0;
  // What became of the board; false with why when it could not be recorded.
  virtual bool Record(size_t slot, const BoardSerial &serial, const BoardOutcome &outcome, std::string *error) = 0;
  // The board that took serial has left the station (pulled, once done):
  // another part holding that serial may be that board again.
  virtual void Left(const BoardSerial &serial) = 0;
  // After every board: numbers given back where they can be.
  virtual void Close() = 0;
};

// The counter file (serial_counter.h) of this station: each board's number
// recorded before the board is written, in list order, with the numbers of
// the boards waiting behind it in the same record (one durable write for a
// gang, not one a board); at the end the numbers recorded that no board took
// go back, and the run's last numbers when their boards failed without
// holding them (a killed run skips the numbers it recorded ahead). With
// the station log, a "reserved" row goes there before each board is written,
// and the log read back tells which serials were given here, where and when.
// nullptr with the reason (the counter unreadable or locked too long:
// *unreadable set; or unable to record a number).
std::unique_ptr<SerialBook> OpenCounterBook(const std::string &path, const std::string &pattern, StationLog *log,
                                            bool sameBoard, bool *unreadable, std::string *error);

// The shared ledger (ledger/ledger_store.h) at connection: reachable, its
// tables there and the station's name held for the run, or nullptr with the
// reason (*inUse: a live run holds the name). One connection for every
// board.
std::unique_ptr<SerialBook> OpenLedgerBook(const std::string &connection, const std::string &pattern,
                                           const std::string &station, bool sameBoard, const NoticeFn &notice,
                                           bool *inUse, std::string *error);

// This machine's name: the default station.
std::string HostName();

// The refusal of a part holding a serial given elsewhere: where, when, how it
// ended, and the option that says it is that board.
std::string GivenElsewhere(const std::string &serial, const std::string &where, const std::string &path,
                           const std::string &when, const std::string &state);
