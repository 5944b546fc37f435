#include "station_setup.h"

#include "commands.h"
#include "image_files.h"
#include "interrupts.h"
#include "ledger_secret.h"
#include "backup_and_log.h"
#include "serial_counter.h"
#include "serial_pattern.h"
#include "text_codepage.h"
#include "validation.h"

int ReadWriteOptions(const CommandLine &cl, const std::string &imageFile, ToolOutput &out, StationSetup *setup) {
  setup->imageFile = imageFile;
  WriteRun &run = setup->run;
  std::string error;
  if (!LoadImageFile(setup->imageFile, &run.base, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  WriteOptions &opt = run.opt;
  opt.full = cl.Has("--full");
  opt.verify = !cl.Has("--no-verify");
  opt.backup = !cl.Has("--no-backup");
  if (cl.Has("--backup-dir")) opt.backupDir = cl.Value("--backup-dir");
  opt.pattern = cl.Value("--serial");
  opt.otherChip = cl.Has("--other-chip");
  const bool serials = run.serials = cl.Has("--serial");
  // An explicit --counter beats the station's standing QVTOOL_LEDGER.
  if (cl.Has("--counter") && cl.Has("--ledger")) {
    out.Error(UsageMistake(cl, "--counter and --ledger: numbers come from one or the other"));
    return kExitUsage;
  }
  setup->ledger = cl.Has("--counter") ? std::string() : LedgerConnection(cl);  // only for serials
  // The ledger records serial numbers: asked for by name without one, it
  // would record nothing. (QVTOOL_LEDGER, a station's standing setting, is
  // simply not needed then.)
  if (cl.Has("--ledger") && !serials) {
    out.Error(UsageMistake(cl, "--ledger needs --serial: the ledger records the serial numbers it gives"));
    return kExitUsage;
  }
  if (cl.Has("--same-board") && !serials) {
    out.Error(UsageMistake(cl, "--same-board needs --serial"));
    return kExitUsage;
  }
  // The station command shows its name; eeprom write only records it.
  if (cl.Has("--station") && !serials && cl.words[0] != "station") {
    out.Error(UsageMistake(cl, "--station needs --serial"));
    return kExitUsage;
  }
  if (serials && !ApplyLedgerSecret(cl, &setup->ledger, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  const std::time_t started = std::time(nullptr);
  run.now = *std::localtime(&started);
  if (serials) {
    std::string probe;
    if (!ExpandSerialPattern(opt.pattern, 1, run.now, &probe, &error)) {
      out.Error(error);
      return kExitUsage;
    }
    if (!PatternHasNumber(opt.pattern)) {
      out.Error("serial pattern: \"" + opt.pattern + "\" has no {n}: every board would get the same serial");
      return kExitUsage;
    }
    // Stored as '?' on every board, two boards would share a serial.
    const std::string lost = FirstUncarried(probe);
    if (!lost.empty()) {
      out.Error("serial pattern: \"" + lost + "\" cannot be stored in this system's code page");
      return kExitUsage;
    }
  }
  // Without a serial number the image is the same for every board: a fault
  // is told before any board is touched.
  if (!serials) {
    if (const char *fault = FirstValidationFault(run.base)) {
      out.Error(setup->imageFile + ": " + fault);
      return kExitFailed;
    }
  }
  return kExitOk;
}

int OpenStationFiles(const CommandLine &cl, ToolOutput &out, StationSetup *setup) {
  WriteRun &run = setup->run;
  std::string error;
  if (cl.Has("--log") && !CheckLogWritable(cl.Value("--log"), &error)) {
    out.Error(error);
    return kExitUsage;
  }
  if (run.opt.backup && !CheckBackupDir(run.opt.backupDir, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  if (cl.Has("--log")) setup->log.reset(new StationLog(cl.Value("--log")));
  run.log = setup->log.get();
  if (run.serials && !setup->ledger.empty()) {
    // Ctrl-C ends a wait for the ledger as it ends a board.
    WatchInterrupts();
    bool inUse = false;
    setup->book = OpenLedgerBook(setup->ledger, run.opt.pattern, cl.Value("--station", HostName().c_str()),
                                 cl.Has("--same-board"), [&out](const std::string &text) { out.Note(text); },
                                 &inUse, &error);
    if (!setup->book) {
      out.Error(error);
      if (const int signal = InterruptSignal()) return 128 + signal;
      return inUse ? kExitFailed : kExitNoDevice;  // 3: the ledger cannot be reached
    }
  } else if (run.serials) {
    bool unreadable = false;
    setup->book = OpenCounterBook(cl.Value("--counter", "qvtool-serial.txt"), run.opt.pattern, setup->log.get(),
                                  cl.Has("--same-board"), &unreadable, &error);
    if (!setup->book) {
      out.Error(error);
      return unreadable ? kExitUsage : kExitFailed;
    }
  }
  run.book = setup->book.get();
  return kExitOk;
}
