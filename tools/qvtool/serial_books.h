// Where eeprom write's serial numbers come from and where what became of
// each is kept: the counter file of one station, or the ledger a line of
// stations shares (--ledger). Boards take their numbers one at a time in list
// order (the caller sees to it), each from its own worker thread.
#pragma once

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
  int64_t row = 0;       // the ledger's row for it
};

// What the book needs to know of a board before it gives it a number.
struct BoardFacts {
  std::string device;      // its name
  std::string path;        // its device path
  std::string held;        // the serial its part holds (signed), else empty
  std::string backupSha;   // SHA-256 of what the part held, or empty
};

// Expands the pattern for a number and places it in the board's image; false
// with why when it cannot (e.g. it does not fit the string area). Leaves the
// image's SHA-256 in *imageSha.
using PlaceSerialFn = std::function<bool(uint64_t number, std::string *serial, std::string *imageSha, std::string *why)>;
// Places a serial the board already has (adopted): false with why.
using PlaceKnownFn = std::function<bool(const std::string &serial, std::string *imageSha, std::string *why)>;

class SerialBook {
 public:
  virtual ~SerialBook() = default;
  // In the board's worker, before its turn: whatever may be slow and needs no
  // turn (a connection of its own).
  virtual bool Prepare(size_t slot, std::string *error) = 0;
  // In list order: the board's number, placed in its image.
  virtual bool Take(size_t slot, const BoardFacts &facts, const PlaceSerialFn &place, const PlaceKnownFn &known,
                    BoardSerial *out, std::string *error) = 0;
  // What became of the board. partMayHold: whether the part may now hold the
  // serial (a failed write that never signed the part does not).
  virtual bool Record(size_t slot, const BoardSerial &serial, bool ok, bool partMayHold, int wordsWritten,
                      const std::string &why, std::string *error) = 0;
  // After every board: numbers given back where they can be.
  virtual void Close() = 0;
};

// The counter file (serial_counter.h) of this station: each board's number
// recorded before the board is written, in list order; at the end the run's
// last numbers go back when their boards failed without holding them. With
// the station log, a "reserved" row goes there before each board is written,
// and the log read back settles a board as the ledger does: a part holding a
// serial given out here keeps it (adopted), and a reservation a killed run
// left open on the board's port goes to this board. nullptr with the reason
// (the counter unreadable or locked too long: *unreadable set; or unable to
// record a number).
std::unique_ptr<SerialBook> OpenCounterBook(const std::string &path, const std::string &pattern, StationLog *log,
                                            size_t count, bool *unreadable, std::string *error);

// The shared ledger (ledger/ledger_store.h) at connection: reachable and its
// tables made, or nullptr with the reason. Each worker opens a connection of
// its own in Prepare.
std::unique_ptr<SerialBook> OpenLedgerBook(const std::string &connection, const std::string &pattern,
                                           const std::string &station, size_t count, std::string *error);

// This machine's name: the default station.
std::string HostName();
