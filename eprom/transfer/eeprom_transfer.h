// Moving the configuration image between memory and the board's EEPROM in
// 4-byte words, and choosing a template at start when the board holds no
// signed image. No user interface: every operation returns what happened and
// the texts to tell the user, in the order the user is to see them; the
// dialog shows each in a warning box, the command-line tool prints them.
//
// Nothing here keeps state between calls.
#pragma once

#include <cstdint>
#include <vector>

#include "config_image.h"
#include "eeprom_port.h"

constexpr uint32_t kEepromAddress = 0xA0;
constexpr int kEepromWordBytes = 4;
constexpr int kHalfWords = 32;  // bytes 0..127: all a 128-byte part holds
constexpr int kFullWords = 64;  // bytes 0..255

// What an operation did, and what to tell the user about it, in order.
struct TransferReport {
  bool ok = true;
  std::vector<const char *> messages;
};

// Queries device 0xA0: 0 when ready; otherwise appends "EPROM device not
// ready" (21) or "EPROM device not detected" (anything else) and returns the
// code.
long CheckEepromDevice(EepromPort &port, TransferReport &report);

enum class DetectResult {
  ReadSigned,     // the part held a signed image, read into the image (see report)
  BuiltTemplate,  // a template for the chip was built; nothing to report
  Unsupported,    // no signed image and the chip is not one of 17..20
};

// Run once when the dialog opens. A signed EEPROM is read into image (with
// the read's own report); otherwise a template is built from the chip number
// and configuration word. Queries at start are silent.
DetectResult DetectEeprom(EepromPort &port, ConfigImage &image, TransferReport &report);

// Reads word 0; when it holds the signature, makes the mirror test: 32 when
// sub-address 128 answers with the signature too (a 128-byte part, whose
// addresses wrap; also when that read fails), else 64. 0 when word 0 is not
// the signature or cannot be read.
int SignedWords(EepromPort &port);

// Reads 32 words (when sub-address 128 mirrors the signature: a 128-byte
// part) or 64 words into image, pausing 2 ms after every word, then appends
// the first validation fault of what the image holds. ok is false when the
// device did not answer, the signature was missing or a word failed.
TransferReport ReadEeprom(EepromPort &port, ConfigImage &image);

// The part as it is, for the command-line tool: what ReadEeprom reads, and
// how, but without validation and also when the part holds no signature.
struct PartContent {
  bool hasSignature = false;  // word 0 read and equal to the signature
  int words = 0;              // words the part holds: 32 (halves alike, signed) or 64
  bool wordFailed = false;    // a word read failed (its bytes are 0xff)
  uint8_t bytes[kFullWords * kEepromWordBytes];
};

// Checks the device (a failure appends its message and "EPROM device not
// found"), reads word 0, then, when it holds the signature or with
// unsignedToo, reads all 64 words, each once, word 0 being the signature
// test's (without: "Invalid EPROM Signature", as ReadEeprom); every word is
// followed by the 2 ms pause, as in ReadEeprom. A
// signed part whose two halves read alike is a 128-byte part: words is 32 and
// bytes 128..255 are 0xff, as are the bytes of a word that failed. ok is
// false when the device did not answer or a word failed ("Error while
// reading EPROM").
TransferReport ReadPart(EepromPort &port, PartContent &part, bool unsignedToo);

// Bit i set for every word i < words where image and part differ.
uint64_t ChangedWords(const ConfigImage &image, const uint8_t *part, int words);

// How many words a write covers: 32 when used (the size bookkeeping) is at
// most 128, else 64.
int WordsForUsed(int used);

// What writing image words came to.
enum class WriteOutcome {
  Written,     // every word asked for was acknowledged by the part
  Failed,      // a word failed ten times, or the part's size could not be told
  DoesNotFit,  // refused before the first write: a 128-byte part holding an image
};

// Writes words [0, words) of image (32 or 64), each with up to 10 attempts
// and a pause after each failed one, skipping the words whose bit is clear in
// only (bit i: word i; a skipped word must already hold the image's bytes).
//
// When a word from 32 on is asked for, the part is measured first, by reading
// it against itself: a 128-byte part's addresses wrap, so words i and 32 + i
// are one cell there and always read alike; a pair that differs proves an
// upper half. A part whose halves all read alike and that holds the signature
// at word 0 is a 128-byte part holding an image, which is kept: nothing is
// written (DoesNotFit). One whose halves read alike without a signature holds
// nothing of value: its first half is written, then it is measured again, and
// the upper half is written only when a pair now differs (Failed otherwise).
// Every read of a measurement gets the same ten attempts as a write. No one
// read decides: a read the part acknowledges without filling the buffer can
// make a pair look alike but never different (a lower word that reads as 0,
// what its buffer held, is read again until it is sure when its pair differs
// and at word 0), so a 128-byte part is never taken for a 256-byte one, nor
// a signed one for a blank one. When no word from 32 on is
// asked for, the upper half is not looked at.
//
// In SignatureLast order word 0 (the signature) goes out after every other
// word, and only when they all did: a write cut short then never leaves a
// blank part looking signed. The dialog writes in address order.
enum class WordOrder { ByAddress, SignatureLast };
WriteOutcome WriteImageWords(EepromPort &port, const ConfigImage &image, int words, uint64_t only,
                             WordOrder order = WordOrder::ByAddress);

// Reads words [0, words) back, each with up to 10 attempts and a pause after
// each failed one; true when every word holds the image's bytes. A word is
// read over the complement of the image's, so a read acknowledged without
// data never passes for it (it is read again, up to ten times).
bool PartHoldsImage(EepromPort &port, const ConfigImage &image, int words);

// Told when a write is refused because the part cannot hold the image.
extern const char kImageDoesNotFit[];

// The programmer's write: validates image (a fault is the only message),
// checks the device, writes all words WordsForUsed(used) gives and reads them
// back. It ends with exactly one of "EPROM was programmed successfully" (every
// word written and read back as the image's), kImageDoesNotFit (nothing was
// written) and "Error while writing EPROM". The image is not changed.
TransferReport WriteEeprom(EepromPort &port, const ConfigImage &image, int used);
