#include "board_pipeline.h"

#include <cstring>

#include "ansi_strings.h"
#include "backup_and_log.h"
#include "chips.h"
#include "device_port.h"
#include "eeprom_common.h"
#include "interrupts.h"
#include "progress_port.h"
#include "serial_counter.h"
#include "serial_pattern.h"
#include "sha256.h"
#include "station_log.h"
#include "string_area.h"
#include "templates.h"
#include "text_codepage.h"
#include "validation.h"

namespace {

bool IsBlank(const PartContent &part) {
  for (int i = 0; i < part.words * kEepromWordBytes; ++i) {
    if (part.bytes[i] != 0xFF) return false;
  }
  return true;
}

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

std::string Hex(uint32_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

bool TemplateProduct(int chip, uint16_t product);

// Why the board must not get this image, or "": qvBurn refuses every chip
// but its four, and an image made for one chip is not written to another
// unless the operator says so.
std::string ChipRefusal(EepromPort &port, const WriteRun &run) {
  uint32_t number = 0;
  if (!port.ReadChipId(&number))
    return "QV6150/QV6250/QV6260/QV6270 not detected: the chip number cannot be read";
  const ChipRow *chip = number <= 0xFF ? FindChip(static_cast<int>(number)) : nullptr;
  if (chip == nullptr) return "QV6150/QV6250/QV6260/QV6270 not detected: chip " + Hex(number) + " is none of 11, 12, 13, 14";
  if (!run.opt.otherChip && !ImageFitsChip(run.base, chip->number))
    return "the image (product ID " + Hex(GetProductId(run.base)) + ") is not made for the board's chip, the " +
           chip->name + ": run with --other-chip to write it anyway";
  return std::string();
}

// The product IDs qvBurn's templates give a chip's boards (camera, video,
// combo), the variant's one more.
bool TemplateProduct(int chip, uint16_t product) {
  for (int kind : {TemplateCamera, TemplateVideo, TemplateCombo}) {
    ConfigImage made;
    BuildTemplate(made, kind, chip, 0);
    if ((product & ~1u) == GetProductId(made)) return true;
  }
  return false;
}

// Read, decide, write and read back; the board's serial taken in its turn.
void WriteBoard(BoundBoard &board, const BoardPlace &place, size_t slot, WriteRun &run, BoardJob &job,
                ToolOutput &out) {
  Turn turn(run.order, slot);
  if (run.book == nullptr) turn.Pass();  // no numbers: nothing to wait for
  std::string error;
  DevicePort device(board.device.get());
  ProgressPort port(device, out);
  port.Stage(place.name);
  if (run.gang) port.Slot(slot);
  if (!run.progress) port.Quiet();
  BoardResult &result = job.result;
  const WriteOptions &opt = run.opt;

  result.error = ChipRefusal(port, run);
  if (!result.error.empty()) return;
  PartContent before;
  const TransferReport read = ReadPart(port, before, true);
  if (!read.ok) {
    result.error = ReportText(read);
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
    facts.readyAfter = run.order.WaitingToTake();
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

// The result must not say ok for a board its records lack: a good part is
// told apart from a failed write.
void Unrecorded(BoardResult &result, const std::string &why) {
  result.unrecorded = result.ok || result.unrecorded;
  result.ok = false;
  result.error = result.error.empty() ? why : result.error + "; " + why;
}

// Its number settled by the rules, its log row written.
void RecordBoard(BoundBoard *board, const BoardPlace &place, size_t slot, WriteRun &run, BoardJob &job) {
  BoardResult &result = job.result;
  if (job.numbered) {
    // A number the part does not hold goes back (a part not left signed,
    // or one that reads back without it); any other is kept.
    bool mayHold = result.ok || job.serial.adopted;
    if (!mayHold && result.maySign && board != nullptr) {
      DevicePort device(board->device.get());
      mayHold = InterruptSignal() != 0 || MayHold(device, job.serial.serial);
    }
    BoardOutcome outcome;
    outcome.ok = result.ok;
    outcome.verified = run.opt.verify;
    outcome.partMayHold = mayHold;
    outcome.wordsWritten = result.wordsWritten;
    outcome.why = result.error;
    std::string bookError;
    // Its reservation stays open when unrecorded, settled by the next run
    // that finds the part.
    if (!run.book->Record(slot, job.serial, outcome, &bookError)) Unrecorded(result, bookError);
  }
  if (run.log == nullptr) return;
  LogRow row;
  row.when = std::time(nullptr);
  row.device = place.name;
  row.serial = job.serial.serial;
  row.result = result.ok ? "ok" : "failed: " + result.error;
  row.sha256 = job.sha256;
  row.path = place.path;
  if (run.serials) row.pattern = run.opt.pattern;
  std::string logError;
  if (!run.log->Append(row, &logError)) Unrecorded(result, logError);
}

}  // namespace

bool ImageFitsChip(const ConfigImage &image, int chip) {
  const uint16_t product = GetProductId(image);
  bool anyChip = false;
  for (size_t i = 0; i < kChipCount; ++i) anyChip = anyChip || TemplateProduct(kChips[i].number, product);
  return !anyChip || TemplateProduct(chip, product);
}

BoardJob ProgramBoard(BoundBoard *board, const BoardPlace &place, size_t slot, WriteRun &run, ToolOutput &out) {
  BoardJob job;
  job.image = run.base;
  if (board == nullptr) {
    job.result.error = "the board is no longer there";
    Turn(run.order, slot).Pass();
  } else {
    WriteBoard(*board, place, slot, run, job, out);
    // Whatever step the interrupt cut short, that is what happened.
    if (!job.result.ok && InterruptSignal() != 0) job.result.error = "interrupted";
  }
  job.sha256 = CoveredSha(job.image);
  RecordBoard(board, place, slot, run, job);
  if (run.gang) out.BoardState(slot, job.result.ok ? "ok" : "failed");
  return job;
}

void ReportBoard(const BoardPlace &place, const BoardJob &job, bool serials, const char *event, std::string *text,
                 JsonLine *json) {
  const BoardResult &result = job.result;
  if (event != nullptr) json->Add("event", event);
  json->Add("ok", result.ok).Add("device", place.name).Add("path", place.path);
  if (serials) json->Add("serial", job.serial.serial);
  if (job.serial.adopted) json->Add("adopted", true);
  if (result.unrecorded) json->Add("recorded", false);
  json->AddNumber("words_written", static_cast<uint64_t>(result.wordsWritten));
  if (!result.backup.empty()) json->Add("backup", result.backup);
  json->Add("sha256", job.sha256);
  if (!result.ok) json->Add("error", result.error);
  *text = place.name + ": " +
          (result.ok ? "ok" : result.unrecorded ? "written, not recorded: " + result.error : "failed: " + result.error);
  if (serials) *text += ", serial " + job.serial.serial + (job.serial.adopted ? " (adopted)" : "");
  *text += ", " + std::to_string(result.wordsWritten) + " words written";
  if (!result.backup.empty()) *text += ", backup " + result.backup;
  *text += AtPath(place.path);
}
