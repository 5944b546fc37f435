// eeprom write: validate, back up, write the words that differ, verify; with
// serial numbers from the counter file or the line's ledger, on one board or
// on every board at once.
#include <cstring>
#include <ctime>
#include <memory>

#include "ansi_strings.h"
#include "backup_and_log.h"
#include "commands.h"
#include "device_port.h"
#include "board_gang.h"
#include "device_session.h"
#include "eeprom_common.h"
#include "image_files.h"
#include "ledger_secret.h"
#include "interrupts.h"
#include "list_order.h"
#include "progress_port.h"
#include "serial_books.h"
#include "serial_counter.h"
#include "serial_pattern.h"
#include "station_log.h"
#include "string_area.h"
#include "sha256.h"
#include "text_codepage.h"
#include "validation.h"

namespace {

struct WriteOptions {
  bool full = false;
  bool verify = true;
  bool backup = true;
  std::string backupDir = "qvtool-backups";
  std::string pattern;  // empty: no serial numbers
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

bool IsBlank(const PartContent &part) {
  for (int i = 0; i < part.words * kEepromWordBytes; ++i) {
    if (part.bytes[i] != 0xFF) return false;
  }
  return true;
}

BoardResult Fail(const std::string &why) {
  BoardResult r;
  r.error = why;
  return r;
}

// What a run shares with every board's worker.
struct WriteRun {
  ConfigImage base;
  WriteOptions opt;
  std::tm now;
  bool gang = false;
  SerialBook *book = nullptr;  // null without --serial
  ListOrder order;
};

// One board of the run: its image with the serial placed, and what became of it.
struct BoardJob {
  ConfigImage image;
  BoardSerial serial;
  bool numbered = false;  // took a number from the book
  BoardResult result;
};

// As typing the serial into the dialog's Serial Number edit: the image as
// shown, then the text placed behind the other strings. False when it does
// not fit the string area.
bool PlaceSerialText(const std::string &serial, ConfigImage *img, std::string *why) {
  ImageSizes sizes = {};
  RecomputeSizes(*img, sizes);
  const std::string ansi = Utf8ToAnsi(serial);
  if (ansi.size() > kAnsiTextBytes ||
      PlaceAnsiString(*img, sizes, StringSerial, ansi.c_str()) != AnsiTextUnits(ansi.c_str())) {
    *why = "the serial number \"" + serial + "\" does not fit in the string area";
    return false;
  }
  return true;
}

// The bytes the write covers (128 or 256): what a read-back of the part
// gives for this image, whatever the part's other half holds.
std::string CoveredSha(const ConfigImage &img) {
  return Sha256Hex(ImageBytes(img), static_cast<size_t>(WordsForUsed(UsedOf(img))) * kEepromWordBytes);
}

// The serial a signed part holds, as the dialog would show it; else empty.
std::string HeldSerial(const PartContent &part) {
  if (!part.hasSignature) return std::string();
  ConfigImage img;
  std::memcpy(&img, part.bytes, sizeof img);
  return AnsiToUtf8(SlotAnsiText(img, KindSlot(img, StringSerial)));
}

// After a failed write: whether the part may hold serial. Read once more;
// a part that cannot be read may hold it.
bool MayHold(EepromPort &port, const std::string &serial) {
  PartContent part;
  if (!ReadPart(port, part, true).ok) return true;
  return HeldSerial(part) == serial;
}

// One board, in its worker: read it (and back it up), take its number in
// list order, write, read back, and record what became of it.
void RunBoard(BoundBoard &board, const BoardPlace &place, size_t slot, WriteRun &run, BoardJob &job,
              ToolOutput &out) {
  Turn turn(run.order, slot);
  if (run.book == nullptr) turn.Pass();  // no numbers: nothing to wait for
  std::string error;
  DevicePort device(board.device.get());
  ProgressPort port(device, out);
  port.Stage(place.name);
  if (run.gang) port.Slot(slot);
  BoardResult &result = job.result;
  const WriteOptions &opt = run.opt;

  PartContent before;
  const TransferReport read = ReadPart(port, before, true);
  if (!read.ok) {
    result = Fail(ReportText(read));
    return;
  }
  BoardFacts facts;
  facts.device = place.name;
  facts.path = place.path;
  facts.held = HeldSerial(before);
  if (!IsBlank(before)) {
    facts.backupSha = Sha256Hex(before.bytes, static_cast<size_t>(before.words) * kEepromWordBytes);
    if (opt.backup) {
      result.backup = SaveBackup(opt.backupDir, run.now, before.bytes,
                                 static_cast<size_t>(before.words) * kEepromWordBytes, &error);
      if (result.backup.empty()) {
        result.error = error;
        return;
      }
    }
  }

  if (run.book != nullptr) {
    const PlaceKnownFn known = [&](const std::string &serial, std::string *sha, std::string *why) {
      job.image = run.base;
      if (!PlaceSerialText(serial, &job.image, why)) return false;
      *sha = CoveredSha(job.image);
      return true;
    };
    const PlaceSerialFn place = [&](uint64_t number, std::string *serial, std::string *sha, std::string *why) {
      return ExpandSerialPattern(opt.pattern, number, run.now, serial, why) && known(*serial, sha, why);
    };
    turn.Wait();
    job.numbered = run.book->Take(slot, facts, place, known, &job.serial, &error);
    turn.Pass();
    if (!job.numbered) {
      result.error = error;
      return;
    }
  }
  const ConfigImage &img = job.image;
  if (const char *fault = FirstValidationFault(img)) {
    result.error = fault;
    return;
  }

  const int words = WordsForUsed(UsedOf(img));
  const uint64_t all = words >= 64 ? ~uint64_t{0} : (uint64_t{1} << words) - 1;
  const uint64_t only =
      (opt.full || !before.hasSignature) ? all : ChangedWords(img, before.bytes, words);
  // The signature last: a write cut short leaves a blank part unsigned.
  const WriteOutcome written = WriteImageWords(port, img, words, only, WordOrder::SignatureLast);
  result.wordsWritten = port.wordsWritten();
  // Signed before and written to, or signed by this write (its last word).
  result.maySign = (before.hasSignature && result.wordsWritten > 0) || written == WriteOutcome::Written;
  if (written != WriteOutcome::Written) {
    result.error = written == WriteOutcome::DoesNotFit ? kImageDoesNotFit : "Error while writing EPROM";
  } else if (opt.verify) {
    PartContent after;
    const TransferReport check = ReadPart(port, after, true);
    const std::string mismatch = check.ok ? FirstDifference(img, after) : std::string();
    if (!check.ok) {
      result.error = "verify: " + ReportText(check);
    } else if (!mismatch.empty()) {
      result.error = "verify: differs at " + mismatch;
    } else {
      result.ok = true;
    }
  } else {
    result.ok = true;
  }
}

// The board's result line, printed whole when the board is done.
void ReportBoard(const BoardPlace &place, const BoardJob &job, bool serials, const std::string &sha,
                 ToolOutput &out) {
  const BoardResult &result = job.result;
  JsonLine json;
  json.Add("ok", result.ok).Add("device", place.name).Add("path", place.path);
  if (serials) json.Add("serial", job.serial.serial);
  if (job.serial.adopted) json.Add("adopted", true);
  if (result.unrecorded) json.Add("recorded", false);
  json.AddNumber("words_written", static_cast<uint64_t>(result.wordsWritten));
  if (!result.backup.empty()) json.Add("backup", result.backup);
  json.Add("sha256", sha);
  if (!result.ok) json.Add("error", result.error);
  std::string text = place.name + ": " +
                     (result.ok ? "ok" : result.unrecorded ? "written, not recorded: " + result.error
                                                           : "failed: " + result.error);
  if (serials) text += ", serial " + job.serial.serial + (job.serial.adopted ? " (adopted)" : "");
  text += ", " + std::to_string(result.wordsWritten) + " words written";
  if (!result.backup.empty()) text += ", backup " + result.backup;
  out.Result(text + AtPath(place.path), json);
}

}  // namespace

int RunEepromWrite(const CommandLine &cl, ToolOutput &out) {
  const std::string file = cl.words[2];
  ConfigImage base;
  std::string error;
  if (!LoadImageFile(file, &base, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  WriteOptions opt;
  opt.full = cl.Has("--full");
  opt.verify = !cl.Has("--no-verify");
  opt.backup = !cl.Has("--no-backup");
  if (cl.Has("--backup-dir")) opt.backupDir = cl.Value("--backup-dir");
  opt.pattern = cl.Value("--serial");
  const bool serials = cl.Has("--serial");
  // An explicit --counter beats the station's standing QVTOOL_LEDGER.
  if (cl.Has("--counter") && cl.Has("--ledger")) {
    out.Error(UsageMistake(cl, "--counter and --ledger: numbers come from one or the other"));
    return kExitUsage;
  }
  std::string ledger = cl.Has("--counter") ? std::string() : LedgerConnection(cl);  // only for serials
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
  if (cl.Has("--station") && !serials) {
    out.Error(UsageMistake(cl, "--station needs --serial"));
    return kExitUsage;
  }
  if (serials && !ApplyLedgerSecret(cl, &ledger, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  const std::time_t started = std::time(nullptr);
  const std::tm now = *std::localtime(&started);
  if (serials) {
    std::string probe;
    if (!ExpandSerialPattern(opt.pattern, 1, now, &probe, &error)) {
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
    if (const char *fault = FirstValidationFault(base)) {
      out.Error(file + ": " + fault);
      return kExitFailed;
    }
  }

  ComSession com;
  // With --all each board is bound again by its worker; alone, here.
  std::vector<BoardPlace> places;
  BoundBoard lone;
  WriteRun run;
  run.base = base;
  run.opt = opt;
  run.now = now;
  run.gang = cl.Has("--all");
  if (run.gang) {  // never with --device: the parser refuses that
    places = FindAllBoards();
    if (places.empty()) {
      out.Error("no device");
      return kExitNoDevice;
    }
  } else {
    if (const int opened = OpenOneBoard(cl, out, &lone)) return opened;
    places.push_back({0, lone.name, lone.path});
  }
  const size_t count = places.size();

  // The station's files and the ledger are checked before any board is
  // touched: what cannot be written is found now, not after programming.
  const bool logging = cl.Has("--log");
  if (logging && !CheckLogWritable(cl.Value("--log"), &error)) {
    out.Error(error);
    return kExitUsage;
  }
  if (opt.backup && !CheckBackupDir(opt.backupDir, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  std::unique_ptr<StationLog> log;
  if (logging) log.reset(new StationLog(cl.Value("--log")));
  std::unique_ptr<SerialBook> book;
  if (serials && !ledger.empty()) {
    // Ctrl-C ends a wait for the ledger as it ends a board.
    WatchInterrupts();
    bool inUse = false;
    book = OpenLedgerBook(ledger, opt.pattern, cl.Value("--station", HostName().c_str()), cl.Has("--same-board"),
                          [&out](const std::string &text) { out.Note(text); }, &inUse, &error);
    if (!book) {
      out.Error(error);
      if (const int signal = InterruptSignal()) return 128 + signal;
      return inUse ? kExitFailed : kExitNoDevice;  // 3: the ledger cannot be reached
    }
  } else if (serials) {
    bool unreadable = false;
    book = OpenCounterBook(cl.Value("--counter", "qvtool-serial.txt"), opt.pattern, log.get(), count,
                           cl.Has("--same-board"), &unreadable, &error);
    if (!book) {
      out.Error(error);
      return unreadable ? kExitUsage : kExitFailed;
    }
  }
  run.book = book.get();

  WatchInterrupts();
  std::vector<BoardJob> jobs(count);
  for (BoardJob &job : jobs) job.image = base;
  const auto work = [&](size_t slot, BoundBoard *board) {
    BoardJob &job = jobs[slot];
    const BoardPlace &place = places[slot];
    if (board == nullptr) {
      job.result = Fail("the board is no longer there");
      Turn(run.order, slot).Pass();
    } else {
      RunBoard(*board, place, slot, run, job, out);
      // Whatever step the interrupt cut short, that is what happened.
      if (!job.result.ok && InterruptSignal() != 0) job.result.error = "interrupted";
    }
    if (job.numbered) {
      // A number the part does not hold goes back (a part not left signed,
      // or one that reads back without it); any other is kept.
      bool mayHold = job.result.ok || job.serial.adopted;
      if (!mayHold && job.result.maySign && board != nullptr) {
        DevicePort device(board->device.get());
        mayHold = InterruptSignal() != 0 || MayHold(device, job.serial.serial);
      }
      BoardOutcome outcome;
      outcome.ok = job.result.ok;
      outcome.verified = opt.verify;
      outcome.partMayHold = mayHold;
      outcome.wordsWritten = job.result.wordsWritten;
      outcome.why = job.result.error;
      std::string bookError;
      if (!run.book->Record(slot, job.serial, outcome, &bookError)) {
        // The result line must not say ok for a board the ledger lacks; a
        // good part is told apart from a failed write (its reservation stays
        // open, settled by the next run that finds the part).
        job.result.unrecorded = job.result.ok;
        job.result.ok = false;
        job.result.error = job.result.error.empty() ? bookError : job.result.error + "; " + bookError;
      }
    }
    if (run.gang) out.BoardState(slot, job.result.ok ? "ok" : "failed");
    const std::string sha = CoveredSha(job.image);
    if (logging) {
      LogRow row;
      row.when = std::time(nullptr);
      row.device = place.name;
      row.serial = job.serial.serial;
      row.result = job.result.ok ? "ok" : "failed: " + job.result.error;
      row.sha256 = sha;
      row.path = place.path;
      if (serials) row.pattern = opt.pattern;
      std::string logError;
      if (!log->Append(row, &logError)) {
        // The result line must not say ok for a board the log lacks.
        job.result.unrecorded = job.result.ok || job.result.unrecorded;
        job.result.ok = false;
        job.result.error = job.result.error.empty() ? logError : job.result.error + "; " + logError;
      }
    }
    ReportBoard(place, job, serials, sha, out);
  };
  if (run.gang) {
    out.StartBoards(count);
    RunOnEveryBoard(places, work);
    out.EndProgress();
  } else {
    work(0, &lone);
  }
  if (book) book->Close();
  if (const int signal = InterruptSignal()) return 128 + signal;
  for (const BoardJob &job : jobs) {
    if (!job.result.ok) return kExitFailed;
  }
  return kExitOk;
}
