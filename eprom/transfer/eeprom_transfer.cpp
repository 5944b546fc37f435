#include "eeprom_transfer.h"

#include <cstring>

#include "chips.h"
#include "templates.h"
#include "validation.h"

namespace {

constexpr int kWriteAttempts = 10;
constexpr long kNotReady = 21;  // ERROR_NOT_READY from the device query
constexpr uint32_t kUpperHalf = kHalfWords * kEepromWordBytes;  // sub-address 128

uint32_t SubAddress(int word) {
  return static_cast<uint32_t>(word) * kEepromWordBytes;
}

bool IsSignature(const uint8_t *word) {
  return GetLe32(word) == kImageSignature;
}

bool SameWord(const uint8_t *a, const uint8_t *b) {
  return GetLe32(a) == GetLe32(b);
}

// One word with up to ten attempts; only failed attempts pause.
bool WriteWordWithRetries(EepromPort &port, uint32_t sub, const uint8_t *word) {
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    if (port.WriteWord(sub, word)) return true;
    port.Pause();
  }
  return false;
}

// The driver may acknowledge a read without filling the buffer, so a read
// shows the part's word only where it brings back something other than what
// the buffer held. ReadOver reads the word at sub into word with up to ten
// attempts, pausing only after failed ones (a part still busy with its last
// write refuses a read for a moment, as it does a write); word holds before
// again at every attempt, since a failed one may have left anything in it.
bool ReadOver(EepromPort &port, uint32_t sub, uint8_t *word, uint32_t before) {
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    SetLe32(word, before);
    if (port.ReadWord(sub, word)) return true;
    port.Pause();
  }
  return false;
}

// The part's word at sub, read over unlikely and then over its complement,
// in turn, until a read brings back something else than its buffer held;
// false after ten reads that did not (or when one failed ten times).
bool ReadSurely(EepromPort &port, uint32_t sub, uint8_t *word, uint32_t unlikely) {
  for (int read = 0; read < kWriteAttempts; ++read) {
    const uint32_t before = read % 2 == 0 ? unlikely : ~unlikely;
    if (!ReadOver(port, sub, word, before)) return false;
    if (GetLe32(word) != before) return true;
  }
  return false;
}

enum class Halves {
  Distinct,  // some word i differs from word 32 + i: the part has 256 bytes
  Alike,     // every pair read alike: a 128-byte part, or nothing tells
  Unread,    // a read failed ten times: the part is unmeasured
};

constexpr uint32_t kLowBefore = 0;  // what a lower word's buffer holds before its read

// Reads words i and 32 + i into low and high. The upper word is read over a
// copy of the lower, so a read that fills nothing makes the pair alike, never
// different. The lower word, when it still holds what its buffer held, is
// read again until that is sure where it matters: when the pair differs, and
// at word 0, whose signature tells whether the part holds an image. The upper
// word is then read again over the sure lower one when it only held the old.
bool ReadPair(EepromPort &port, int i, uint8_t *low, uint8_t *high) {
  const uint32_t lowSub = SubAddress(i);
  const uint32_t highSub = kUpperHalf + SubAddress(i);
  if (!ReadOver(port, lowSub, low, kLowBefore)) return false;
  if (!ReadOver(port, highSub, high, GetLe32(low))) return false;
  if (GetLe32(low) != kLowBefore || (i != 0 && SameWord(low, high))) return true;
  if (!ReadSurely(port, lowSub, low, ~GetLe32(high))) return false;
  if (GetLe32(high) == kLowBefore && !SameWord(low, high)) {
    return ReadOver(port, highSub, high, GetLe32(low));
  }
  return true;
}

// Reads the part against itself, pair by pair, up to the first pair that
// differs. Only reads decide, and only the part's own words: what was written
// says nothing, since a part may acknowledge a word it does not store. The
// price is a 256-byte part whose halves are equal, which is taken for a
// 128-byte one (and left as it is) or fails after its first half is written
// (when that was all alike anyway). word0 gets the part's word 0.
//
// A pair differs only when both its words were surely read (ReadPair), so a
// 128-byte part, whose pairs are one cell each, never reads as a 256-byte
// one, however many reads come back empty; one that is wrongly taken for a
// 128-byte part only refuses or fails.
Halves MeasureHalves(EepromPort &port, uint8_t *word0) {
  for (int i = 0; i < kHalfWords; ++i) {
    uint8_t low[kEepromWordBytes];
    uint8_t high[kEepromWordBytes];
    if (!ReadPair(port, i, low, high)) return Halves::Unread;
    if (i == 0) std::memcpy(word0, low, kEepromWordBytes);
    if (!SameWord(low, high)) return Halves::Distinct;
  }
  return Halves::Alike;
}

// Writes the words of [from, to) asked for in only; false when any failed
// ten times (the rest are still tried).
bool WriteWords(EepromPort &port, const uint8_t *bytes, int from, int to, uint64_t only) {
  bool ok = true;
  for (int i = from; i < to; ++i) {
    if (((only >> i) & 1u) && !WriteWordWithRetries(port, SubAddress(i), bytes + SubAddress(i))) {
      ok = false;
    }
  }
  return ok;
}

// Words [0, words) into bytes, each followed by the part's pause; false when
// any failed.
bool ReadWords(EepromPort &port, uint8_t *bytes, int words) {
  bool ok = true;
  for (int i = 0; i < words; ++i) {
    if (!port.ReadWord(SubAddress(i), bytes + SubAddress(i))) ok = false;
    port.Pause();
  }
  return ok;
}

}  // namespace

int SignedWords(EepromPort &port) {
  uint8_t word[kEepromWordBytes] = {0, 0, 0, 0};
  if (!port.ReadWord(0, word) || !IsSignature(word)) return 0;
  // Same buffer, not cleared: a failed mirror read leaves the signature in
  // it, and the part is then taken for a 128-byte one.
  port.ReadWord(kUpperHalf, word);
  return IsSignature(word) ? kHalfWords : kFullWords;
}

long CheckEepromDevice(EepromPort &port, TransferReport &report) {
  const long code = port.QueryEeprom();
  if (code == 0) return 0;
  report.messages.push_back(code == kNotReady ? "EPROM device not ready"
                                              : "EPROM device not detected");
  report.ok = false;
  return code;
}

DetectResult DetectEeprom(EepromPort &port, ConfigImage &image, TransferReport &report) {
  if (port.QueryEeprom() == 0) {
    uint8_t word[kEepromWordBytes] = {0, 0, 0, 0};
    if (port.ReadWord(0, word) && IsSignature(word)) {
      report = ReadEeprom(port, image);
      return DetectResult::ReadSigned;
    }
  }

  uint32_t number = 0;
  if (!port.ReadChipId(&number)) number = 0;
  const ChipRow *chip = number <= 0xFF ? FindChip(static_cast<int>(number)) : nullptr;
  if (chip == nullptr) return DetectResult::Unsupported;

  uint32_t config = 0;
  // No configuration word: the chip alone says what the board is, and there
  // is no sign of a variant board either.
  BoardChoice board = {chip->board, 0};
  if (port.ReadChipConfig(&config)) board = BoardForConfig(config);
  BuildTemplate(image, board.kind, chip->number, board.variant);
  return DetectResult::BuiltTemplate;
}

TransferReport ReadEeprom(EepromPort &port, ConfigImage &image) {
  TransferReport report;
  if (CheckEepromDevice(port, report) != 0) {
    report.messages.push_back("EPROM device not found");
    if (const char *fault = FirstValidationFault(image)) report.messages.push_back(fault);
    return report;
  }

  const int words = SignedWords(port);
  if (words == 0) {
    report.messages.push_back("Invalid EPROM Signature");
    report.ok = false;
    return report;
  }

  if (!ReadWords(port, ImageBytes(image), words)) report.ok = false;
  if (!report.ok) report.messages.push_back("Error while reading EPROM");
  if (const char *fault = FirstValidationFault(image)) report.messages.push_back(fault);
  return report;
}

TransferReport ReadPart(EepromPort &port, PartContent &part, bool unsignedToo) {
  TransferReport report;
  for (uint8_t &b : part.bytes) b = 0xFF;
  part.hasSignature = false;
  part.words = 0;
  part.wordFailed = false;
  if (CheckEepromDevice(port, report) != 0) {
    report.messages.push_back("EPROM device not found");
    return report;
  }
  // Word 0 is read once: as the signature test and as the part's word 0.
  const bool word0Read = port.ReadWord(0, part.bytes);
  part.hasSignature = word0Read && IsSignature(part.bytes);
  if (!part.hasSignature && !unsignedToo) {
    for (int b = 0; b < kEepromWordBytes; ++b) part.bytes[b] = 0xFF;
    report.messages.push_back("Invalid EPROM Signature");
    report.ok = false;
    return report;
  }
  if (!word0Read) {
    part.wordFailed = true;
    for (int b = 0; b < kEepromWordBytes; ++b) part.bytes[b] = 0xFF;
  }
  port.Pause();
  part.words = kFullWords;
  for (int i = 1; i < part.words; ++i) {
    uint8_t *at = part.bytes + SubAddress(i);
    if (!port.ReadWord(SubAddress(i), at)) {
      part.wordFailed = true;
      for (int b = 0; b < kEepromWordBytes; ++b) at[b] = 0xFF;
    }
    port.Pause();
  }
  if (part.wordFailed) {
    report.ok = false;
    report.messages.push_back("Error while reading EPROM");
  } else if (part.hasSignature &&
             std::memcmp(part.bytes, part.bytes + kUpperHalf, kHalfWords * kEepromWordBytes) == 0) {
    // Read against itself: a signed part whose halves are one is a 128-byte
    // part whose addresses wrap (the signature at 128 alone proves nothing).
    part.words = kHalfWords;
    std::memset(part.bytes + kUpperHalf, 0xFF, kHalfWords * kEepromWordBytes);
  }
  return report;
}

uint64_t ChangedWords(const ConfigImage &image, const uint8_t *part, int words) {
  const uint8_t *bytes = ImageBytes(image);
  uint64_t changed = 0;
  for (int i = 0; i < words && i < kFullWords; ++i) {
    if (!SameWord(bytes + SubAddress(i), part + SubAddress(i))) changed |= uint64_t{1} << i;
  }
  return changed;
}

int WordsForUsed(int used) {
  return used <= kHalfWords * kEepromWordBytes ? kHalfWords : kFullWords;
}

const char kImageDoesNotFit[] = "Image does not fit this 128-byte EPROM; nothing was written";

namespace {

WriteOutcome WriteAsked(EepromPort &port, const uint8_t *bytes, int words, uint64_t only) {
  const int low = words < kHalfWords ? words : kHalfWords;
  const bool upperAsked = words > kHalfWords && (only >> kHalfWords) != 0;
  if (!upperAsked) return WriteWords(port, bytes, 0, low, only) ? WriteOutcome::Written
                                                                : WriteOutcome::Failed;

  uint8_t word0[kEepromWordBytes] = {0, 0, 0, 0};
  Halves halves = MeasureHalves(port, word0);
  if (halves == Halves::Unread) return WriteOutcome::Failed;
  if (halves == Halves::Alike && IsSignature(word0)) return WriteOutcome::DoesNotFit;
  bool ok = WriteWords(port, bytes, 0, low, only);
  // Alike without a signature: a blank part, whichever size. Its new first
  // half now tells it from its upper half, if it has one.
  if (halves == Halves::Alike) halves = MeasureHalves(port, word0);
  if (halves != Halves::Distinct) return WriteOutcome::Failed;
  if (!WriteWords(port, bytes, kHalfWords, words, only)) ok = false;
  return ok ? WriteOutcome::Written : WriteOutcome::Failed;
}

}  // namespace

WriteOutcome WriteImageWords(EepromPort &port, const ConfigImage &image, int words, uint64_t only,
                             WordOrder order) {
  const uint8_t *bytes = ImageBytes(image);
  if (words > kFullWords) words = kFullWords;
  const bool signatureLast = order == WordOrder::SignatureLast && (only & 1u) != 0;
  if (!signatureLast) return WriteAsked(port, bytes, words, only);
  const WriteOutcome rest = WriteAsked(port, bytes, words, only & ~uint64_t{1});
  if (rest != WriteOutcome::Written) return rest;
  return WriteWords(port, bytes, 0, 1, 1u) ? WriteOutcome::Written : WriteOutcome::Failed;
}

bool PartHoldsImage(EepromPort &port, const ConfigImage &image, int words) {
  const uint8_t *bytes = ImageBytes(image);
  for (int i = 0; i < words && i < kFullWords; ++i) {
    // Read over the complement of what it should hold: a read that fills
    // nothing can then never pass for the image's word.
    uint8_t word[kEepromWordBytes];
    if (!ReadSurely(port, SubAddress(i), word, ~GetLe32(bytes + SubAddress(i)))) return false;
    if (!SameWord(word, bytes + SubAddress(i))) return false;
  }
  return true;
}

TransferReport WriteEeprom(EepromPort &port, const ConfigImage &image, int used) {
  TransferReport report;
  if (const char *fault = FirstValidationFault(image)) {
    report.messages.push_back(fault);
    report.ok = false;
    return report;
  }
  if (CheckEepromDevice(port, report) != 0) {
    report.messages.push_back("EPROM device not found");
    return report;
  }
  // A part may acknowledge a word and not keep it: only reading it back
  // tells that the part holds the image.
  const int words = WordsForUsed(used);
  const WriteOutcome outcome = WriteImageWords(port, image, words, ~uint64_t{0});
  report.ok = outcome == WriteOutcome::Written && PartHoldsImage(port, image, words);
  if (outcome == WriteOutcome::DoesNotFit) {
    report.messages.push_back(kImageDoesNotFit);
  } else {
    report.messages.push_back(report.ok ? "EPROM was programmed successfully"
                                        : "Error while writing EPROM");
  }
  return report;
}
