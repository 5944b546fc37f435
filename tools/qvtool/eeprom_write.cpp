// eeprom write: validate, back up, write the words that differ, verify; with
// serial numbers from a shared counter, on one board or on every board.
#include <cstring>
#include <ctime>
#include <memory>

#include "ansi_strings.h"
#include "backup_and_log.h"
#include "commands.h"
#include "device_port.h"
#include "device_session.h"
#include "eeprom_common.h"
#include "image_files.h"
#include "interrupts.h"
#include "progress_port.h"
#include "serial_counter.h"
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

// One board: img is the final image (serial placed); stage names the board
// in the progress line.
BoardResult WriteBoard(BoundBoard &board, const ConfigImage &img, const WriteOptions &opt,
                       const std::tm &now, const std::string &stage, ToolOutput &out) {
  if (const char *fault = FirstValidationFault(img)) return Fail(fault);
  DevicePort device(board.device.get());
  ProgressPort port(device, out);
  port.Stage(stage);

  BoardResult result;
  PartContent before;
  const TransferReport read = ReadPart(port, before, true);
  if (!read.ok) return Fail(ReportText(read));
  if (opt.backup && !IsBlank(before)) {
    std::string error;
    result.backup = SaveBackup(opt.backupDir, now, before.bytes,
                               static_cast<size_t>(before.words) * kEepromWordBytes, &error);
    if (result.backup.empty()) return Fail(error);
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
    return result;
  }
  if (opt.verify) {
    PartContent after;
    const TransferReport check = ReadPart(port, after, true);
    if (!check.ok) {
      result.error = "verify: " + ReportText(check);
      return result;
    }
    const std::string mismatch = FirstDifference(img, after);
    if (!mismatch.empty()) {
      result.error = "verify: differs at " + mismatch;
      return result;
    }
  }
  result.ok = true;
  return result;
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
  const std::time_t started = std::time(nullptr);
  const std::tm now = *std::localtime(&started);
  if (serials) {
    std::string probe;
    if (!ExpandSerialPattern(opt.pattern, 1, now, &probe, &error)) {
      out.Error(error);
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
  std::vector<BoundBoard> boards;
  if (cl.Has("--all")) {  // never with --device: the parser refuses that
    boards = OpenAllBoards();
  } else {
    BoundBoard one;
    if (const int opened = OpenOneBoard(cl, out, &one)) return opened;
    boards.push_back(std::move(one));
  }
  if (boards.empty()) {
    out.Error(cl.hasDevice ? "no device named \"" + cl.device + "\"" : "no device");
    return kExitNoDevice;
  }

  // The station's files are checked before any board is touched: a log or a
  // backup folder that cannot be written is found now, not after programming.
  const bool logging = cl.Has("--log");
  if (logging && !CheckLogWritable(cl.Value("--log"), &error)) {
    out.Error(error);
    return kExitUsage;
  }
  if (opt.backup && !CheckBackupDir(opt.backupDir, &error)) {
    out.Error(error);
    return kExitUsage;
  }
  const std::string counterPath = cl.Value("--counter", "qvtool-serial.txt");
  std::unique_ptr<CounterLock> counter;
  uint64_t next = 0;
  if (serials) {
    counter.reset(new CounterLock(counterPath));
    if (!counter->Acquire(&error) || !counter->ReadNext(&next, &error)) {
      out.Error(error);
      return kExitUsage;
    }
  }

  WatchInterrupts();
  int status = kExitOk;
  for (size_t b = 0; b < boards.size(); ++b) {
    BoundBoard &board = boards[b];
    ConfigImage img = base;
    std::string serial;
    BoardResult result;
    bool placed = true;
    bool recorded = true;
    if (serials) {
      ExpandSerialPattern(opt.pattern, next, now, &serial, &error);
      // As typing it into the dialog's Serial Number edit: the image as shown,
      // then the text placed behind the other strings.
      ImageSizes sizes = {};
      RecomputeSizes(img, sizes);
      const std::string ansi = Utf8ToAnsi(serial);
      if (ansi.size() > kAnsiTextBytes ||
          PlaceAnsiString(img, sizes, StringSerial, ansi.c_str()) != AnsiTextUnits(ansi.c_str())) {
        result = Fail("the serial number \"" + serial + "\" does not fit in the string area");
        placed = false;
      } else if (!counter->WriteNext(next + 1, &error)) {
        // A number that cannot be recorded never reaches a board: the next
        // run would hand it out again.
        result = Fail(error);
        recorded = false;
      }
    }
    const std::string stage = boards.size() > 1 ? board.name + " (board " + std::to_string(b + 1) + " of " +
                                                      std::to_string(boards.size()) + ")"
                                                : board.name;
    if (placed && recorded) {
      result = WriteBoard(board, img, opt, now, stage, out);
      // Whatever step the interrupt cut short, that is what happened.
      if (!result.ok && InterruptSignal() != 0) result.error = "interrupted";
      // A part not left signed gives its number back to the next board; any
      // other keeps it, named in its result and log line.
      const bool giveBack = !result.ok && !result.maySign;
      if (serials && !(giveBack && counter->WriteNext(next, &error))) ++next;
    }
    // The bytes the write covers (128 or 256): what a read-back of the part
    // gives for this image, whatever the part's other half holds.
    const std::string sha =
        Sha256Hex(ImageBytes(img), static_cast<size_t>(WordsForUsed(UsedOf(img))) * kEepromWordBytes);
    if (logging) {
      std::string logError;
      if (!AppendLogLine(cl.Value("--log"), std::time(nullptr), board.name, serial,
                         result.ok ? "ok" : "failed: " + result.error, sha, &logError)) {
        // The result line must not say ok for a board the log lacks.
        result.ok = false;
        result.error = result.error.empty() ? logError : result.error + "; " + logError;
      }
    }
    JsonLine json;
    json.Add("ok", result.ok).Add("device", board.name);
    if (serials) json.Add("serial", serial);
    json.AddNumber("words_written", static_cast<uint64_t>(result.wordsWritten));
    if (!result.backup.empty()) json.Add("backup", result.backup);
    json.Add("sha256", sha);
    if (!result.ok) json.Add("error", result.error);
    std::string text = board.name + ": " + (result.ok ? "ok" : "failed: " + result.error);
    if (serials) text += ", serial " + serial;
    text += ", " + std::to_string(result.wordsWritten) + " words written";
    if (!result.backup.empty()) text += ", backup " + result.backup;
    out.Result(text, json);
    if (!result.ok) status = kExitFailed;
    if (!recorded) break;
    if (const int signal = InterruptSignal()) return 128 + signal;
  }
  return status;
}
