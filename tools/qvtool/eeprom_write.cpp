// eeprom write: validate, back up, write the words that differ, verify; with
// serial numbers from a shared counter, on one board or on every board.
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "ansi_strings.h"
#include "backup_and_log.h"
#include "commands.h"
#include "device_port.h"
#include "board_gang.h"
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
// in the progress line, or slot is its place on the gang's.
BoardResult WriteBoard(BoundBoard &board, const ConfigImage &img, const WriteOptions &opt,
                       const std::tm &now, const std::string &stage, bool inGang, size_t slot,
                       ToolOutput &out) {
  if (const char *fault = FirstValidationFault(img)) return Fail(fault);
  DevicePort device(board.device.get());
  ProgressPort port(device, out);
  port.Stage(stage);
  if (inGang) port.Slot(slot);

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

// One board of the run: its image with the serial placed, and what became of it.
struct BoardJob {
  ConfigImage image;
  std::string serial;
  bool placed = true;  // false: the serial does not fit, the board is not touched
  BoardResult result;
};

// As typing the serial into the dialog's Serial Number edit: the image as
// shown, then the text placed behind the other strings.
void PlaceSerial(const std::string &pattern, uint64_t number, const std::tm &now, BoardJob *job) {
  std::string error;
  ExpandSerialPattern(pattern, number, now, &job->serial, &error);  // checked before
  ImageSizes sizes = {};
  RecomputeSizes(job->image, sizes);
  const std::string ansi = Utf8ToAnsi(job->serial);
  if (ansi.size() > kAnsiTextBytes ||
      PlaceAnsiString(job->image, sizes, StringSerial, ansi.c_str()) != AnsiTextUnits(ansi.c_str())) {
    job->result = Fail("the serial number \"" + job->serial + "\" does not fit in the string area");
    job->placed = false;
  }
}

// The board's result line, printed whole when the board is done.
void ReportBoard(const BoardPlace &place, const BoardJob &job, bool serials, const std::string &sha,
                 ToolOutput &out) {
  const BoardResult &result = job.result;
  JsonLine json;
  json.Add("ok", result.ok).Add("device", place.name).Add("path", place.path);
  if (serials) json.Add("serial", job.serial);
  json.AddNumber("words_written", static_cast<uint64_t>(result.wordsWritten));
  if (!result.backup.empty()) json.Add("backup", result.backup);
  json.Add("sha256", sha);
  if (!result.ok) json.Add("error", result.error);
  std::string text = place.name + ": " + (result.ok ? "ok" : "failed: " + result.error);
  if (serials) text += ", serial " + job.serial;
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
  // With --all each board is bound again by its worker; alone, here.
  std::vector<BoardPlace> places;
  BoundBoard lone;
  const bool gang = cl.Has("--all");
  if (gang) {  // never with --device: the parser refuses that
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

  // Each board's image, its serial placed: the n-th board in list order
  // takes the n-th number from the counter.
  std::vector<BoardJob> jobs(count);
  const std::string counterPath = cl.Value("--counter", "qvtool-serial.txt");
  std::unique_ptr<CounterLock> counter;
  uint64_t first = 0;
  if (serials) {
    counter.reset(new CounterLock(counterPath));
    if (!counter->Acquire(&error) || !counter->ReadNext(&first, &error)) {
      out.Error(error);
      return kExitUsage;
    }
  }
  for (size_t b = 0; b < count; ++b) {
    jobs[b].image = base;
    if (serials) PlaceSerial(opt.pattern, first + b, now, &jobs[b]);
  }
  // Every number of the run is recorded before the first board is written:
  // one never recorded would be handed out again by the next run.
  // Past the largest number the counter would wrap: 0 has it refuse.
  const uint64_t after = count > ~uint64_t{0} - first ? 0 : first + count;
  if (serials && !counter->WriteNext(after, &error)) {
    out.Error(error);
    return kExitFailed;
  }

  WatchInterrupts();
  std::mutex logLock;  // guards the station log: one row at a time
  const auto work = [&](size_t slot, BoundBoard *board) {
    BoardJob &job = jobs[slot];
    const BoardPlace &place = places[slot];
    if (board == nullptr) {
      job.result = Fail("the board is no longer there");
    } else if (job.placed) {
      job.result = WriteBoard(*board, job.image, opt, now, place.name, gang, slot, out);
      // Whatever step the interrupt cut short, that is what happened.
      if (!job.result.ok && InterruptSignal() != 0) job.result.error = "interrupted";
    }
    if (gang) out.BoardState(slot, job.result.ok ? "ok" : "failed");
    // The bytes the write covers (128 or 256): what a read-back of the part
    // gives for this image, whatever the part's other half holds.
    const ConfigImage &img = job.image;
    const std::string sha =
        Sha256Hex(ImageBytes(img), static_cast<size_t>(WordsForUsed(UsedOf(img))) * kEepromWordBytes);
    if (logging) {
      LogRow row;
      row.when = std::time(nullptr);
      row.device = place.name;
      row.serial = job.serial;
      row.result = job.result.ok ? "ok" : "failed: " + job.result.error;
      row.sha256 = sha;
      row.path = place.path;
      std::string logError;
      std::lock_guard<std::mutex> hold(logLock);
      if (!AppendLogLine(cl.Value("--log"), row, &logError)) {
        // The result line must not say ok for a board the log lacks.
        job.result.ok = false;
        job.result.error = job.result.error.empty() ? logError : job.result.error + "; " + logError;
      }
    }
    ReportBoard(place, job, serials, sha, out);
  };
  if (gang) {
    out.StartBoards(count);
    RunOnEveryBoard(places, work);
    out.EndProgress();
  } else {
    work(0, &lone);
  }

  // A failed board whose part was not left signed gives its number back, but
  // the counter holds one number: only the run's last numbers can go back.
  // Every other one is named in its board's result line and log row.
  if (serials) {
    size_t kept = count;
    while (kept > 0 && !jobs[kept - 1].result.ok && !jobs[kept - 1].result.maySign) --kept;
    if (kept < count && !counter->WriteNext(first + kept, &error)) out.Note(error);
  }
  if (const int signal = InterruptSignal()) return 128 + signal;
  for (const BoardJob &job : jobs) {
    if (!job.result.ok) return kExitFailed;
  }
  return kExitOk;
}
