// One board's programming, the same for `eeprom write`, `--all` and the
// station: check its chip, read it (and back it up), take its serial in its
// turn, write the words that differ (the signature last), read it back,
// record what became of it (the book of serials, the station log) and make
// its result line.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "config_image.h"
#include "device_session.h"
#include "json_output.h"
#include "list_order.h"
#include "serial_books.h"
#include "tool_output.h"

class StationLog;

struct WriteOptions {
  bool full = false;
  bool verify = true;
  bool backup = true;
  std::string backupDir = "qvtool-backups";
  std::string pattern;     // empty: no serial numbers
  bool otherChip = false;  // the image may go to a board of another supported chip
};

// What a run shares with every board's worker. The book and the log guard
// themselves; order hands out the turns in which boards take numbers.
struct WriteRun {
  ConfigImage base{};
  WriteOptions opt;
  std::tm now{};
  bool serials = false;
  bool gang = false;                   // boards share the progress line
  bool progress = true;                // a transfer's progress shown (not by the station)
  SerialBook *book = nullptr;          // null without --serial
  StationLog *log = nullptr;           // null without --log
  ListOrder order;
};

struct BoardResult {
  bool ok = false;
  std::string error;
  std::string backup;
  int wordsWritten = 0;
  // Whether the part may now carry the image, and so its serial, as a signed
  // image: a number that never reached a signed part can go back.
  bool maySign = false;
  // Written (and verified) well, but its serial could not be recorded.
  bool unrecorded = false;
};

// One board of the run: its image with the serial placed, and what became of it.
struct BoardJob {
  ConfigImage image{};
  BoardSerial serial;
  bool numbered = false;  // took a number from the book
  BoardResult result;
  std::string sha256;  // of the bytes the write covers
};

// The whole of one board, in its worker: board is null when it could not be
// bound (it fails, "the board is no longer there"). The board takes its
// serial in turn `slot` of run.order, and passes the turn on however it
// ends. An interrupt makes a board cut short fail with "interrupted".
BoardJob ProgramBoard(BoundBoard *board, const BoardPlace &place, size_t slot, WriteRun &run, ToolOutput &out);

// The board's result as eeprom write prints it: the text line and the JSON
// object, which begins with "event":event when event is given (the station).
void ReportBoard(const BoardPlace &place, const BoardJob &job, bool serials, const char *event, std::string *text,
                 JsonLine *json);

// Whether an image may be made for a board of chip: its product ID is one
// qvBurn's templates give that chip's boards (a camera board carries the
// QV6150's identity whatever its chip, a video board on the QV6150 the
// QV6250's), or one they give no chip (the maker's own product ID).
bool ImageFitsChip(const ConfigImage &image, int chip);
