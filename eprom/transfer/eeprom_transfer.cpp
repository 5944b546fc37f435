#include "eeprom_transfer.h"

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

// Whether the part has bytes 128..255 of its own. The write length comes
// from the used count alone, and on a 128-byte part (addresses wrap) the
// upper half would land on the first. The first half is on the part by now,
// so sub-addresses 128, 132, ... are read: a 128-byte part answers each with
// the word just written 128 bytes lower, and the first word that differs
// proves an upper half (a 256-byte part that holds the signature at 128 by
// chance differs at the next word). Only reads decide: a marker written to
// tell the sizes apart would sit on word 0 of a 128-byte part until put back,
// and a board unplugged in between would keep neither image. The price is a
// 256-byte part whose whole upper half is a copy of the new first half: it is
// taken for a 128-byte one and the write fails, which no image the dialog
// makes can cause (that copy would need string units of zero). Only words
// known to be on the part (bit i of onPart) are compared: a word whose write
// failed may hold anything. A failed read leaves the part unmeasured and the
// write fails too.
bool HasUpperHalf(EepromPort &port, const uint8_t *image, uint32_t onPart) {
  for (int i = 0; i < kHalfWords; ++i) {
    if (!((onPart >> i) & 1u)) continue;
    uint8_t mirror[kEepromWordBytes] = {0, 0, 0, 0};
    if (!port.ReadWord(kUpperHalf + SubAddress(i), mirror)) return false;
    if (!SameWord(mirror, image + SubAddress(i))) return true;
  }
  return false;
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
  const int signedWords = SignedWords(port);
  part.hasSignature = signedWords != 0;
  if (!part.hasSignature && !unsignedToo) {
    report.messages.push_back("Invalid EPROM Signature");
    report.ok = false;
    return report;
  }
  part.words = part.hasSignature ? signedWords : kFullWords;
  for (int i = 0; i < part.words; ++i) {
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

bool WriteImageWords(EepromPort &port, const ConfigImage &image, int words, uint64_t only) {
  const uint8_t *bytes = ImageBytes(image);
  bool ok = true;
  uint32_t onPart = 0;  // words of the first half that hold the image's bytes
  for (int i = 0; i < words && i < kFullWords; ++i) {
    if (i == kHalfWords) {
      if ((only >> kHalfWords) == 0) break;  // nothing asked for up there
      if (!HasUpperHalf(port, bytes, onPart)) return false;
    }
    const bool written =
        !((only >> i) & 1u) || WriteWordWithRetries(port, SubAddress(i), bytes + SubAddress(i));
    if (!written) ok = false;
    if (written && i < kHalfWords) onPart |= 1u << i;
  }
  return ok;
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
  report.ok = WriteImageWords(port, image, WordsForUsed(used), ~uint64_t{0});
  report.messages.push_back(report.ok ? "EPROM was programmed successfully"
                                      : "Error while writing EPROM");
  return report;
}
