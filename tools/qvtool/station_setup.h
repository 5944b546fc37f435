// What eeprom write and the station set up before any board is touched, in
// two steps with the search for boards between them: the image and the
// options (usage mistakes told first), then the station's files and book
// (the log and the backups checked writable, the counter file or the ledger
// opened), so that what cannot be written is found now, not after
// programming.
#pragma once

#include <memory>
#include <string>

#include "board_pipeline.h"
#include "command_line.h"
#include "station_log.h"
#include "tool_output.h"

struct StationSetup {
  std::string imageFile;
  std::string ledger;  // the connection string, when numbers come from the ledger
  WriteRun run;
  std::unique_ptr<StationLog> log;
  std::unique_ptr<SerialBook> book;
};

// The image file and the write options. kExitOk, or the exit
// status with the reason told on out.
int ReadWriteOptions(const CommandLine &cl, const std::string &imageFile, ToolOutput &out, StationSetup *setup);

// The log, the backup folder and the book of serials. kExitOk, or the exit
// status with the reason told (3: the ledger cannot be reached; 128 + the
// signal when an interrupt ended the wait for it).
int OpenStationFiles(const CommandLine &cl, ToolOutput &out, StationSetup *setup);
