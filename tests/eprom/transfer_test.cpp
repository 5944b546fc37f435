// The EEPROM transfer over a scripted part: what goes to the part, what the
// part holds afterwards and what the user is told, case by case.
#include "eeprom_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "templates.h"

namespace {

const char kSuccess[] = "EPROM was programmed successfully";
const char kWriteError[] = "Error while writing EPROM";

// A part of 128 (addresses wrap) or 256 bytes behind an EepromPort, whose
// writes at a chosen sub-address fail a given number of times. Every call is
// logged as "r SUB", "w SUB", "pause".
class FakePart final : public EepromPort {
 public:
  explicit FakePart(size_t size) : bytes(size, 0xFF) {}

  long QueryEeprom() override { return status; }
  bool ReadWord(uint32_t sub, uint8_t *word) override {
    log.push_back("r " + std::to_string(sub));
    ++reads;
    if (emptyReads.count(reads) != 0) return true;  // acknowledged, nothing filled in
    if (failedReads.count(reads) != 0) {
      for (int b = 0; b < 4; ++b) word[b] = 0xA5;  // a failed read may leave anything
      return false;
    }
    if (sub == failReadAt) {
      if (readsBeforeFailing > 0) {
        --readsBeforeFailing;
      } else if (readFailures != 0) {
        if (readFailures > 0) --readFailures;
        return false;
      }
    }
    for (int b = 0; b < 4; ++b) word[b] = bytes[(sub + b) % bytes.size()];
    return true;
  }
  bool WriteWord(uint32_t sub, const uint8_t *word) override {
    log.push_back("w " + std::to_string(sub));
    ++writes;
    if (failWrites.count(writes) != 0) return false;
    if (dropAt.count(sub) != 0) return true;  // acknowledged, not stored
    for (int b = 0; b < 4; ++b) bytes[(sub + b) % bytes.size()] = word[b];
    return true;
  }
  bool ReadChipId(uint32_t *value) override {
    *value = 18;
    return true;
  }
  bool ReadChipConfig(uint32_t *value) override {
    *value = 0x10;
    return true;
  }
  void Pause() override { log.push_back("pause"); }

  std::vector<uint8_t> bytes;
  long status = 0;
  uint32_t failReadAt = 0xFFFFFFFF;
  int readsBeforeFailing = 0;  // reads at failReadAt that go through first
  int readFailures = -1;       // then this many fail; -1: every one
  std::set<int> failWrites;    // 1-based numbers of the write calls that fail
  std::set<uint32_t> dropAt;   // sub-addresses whose writes succeed but store nothing
  std::set<int> emptyReads;    // 1-based numbers of the read calls acknowledged without data
  std::set<int> failedReads;   // 1-based numbers of the read calls that fail
  int writes = 0;
  int reads = 0;
  std::vector<std::string> log;
};

using Texts = std::vector<std::string>;

Texts Messages(const TransferReport &report) {
  return Texts(report.messages.begin(), report.messages.end());
}

ConfigImage Template() {
  ConfigImage image;
  BuildTemplate(image, TemplateVideo, 18, 0);
  return image;
}

std::vector<uint8_t> Bytes(const ConfigImage &image, size_t from, size_t to) {
  return std::vector<uint8_t>(ImageBytes(image) + from, ImageBytes(image) + to);
}

std::vector<uint8_t> Slice(const std::vector<uint8_t> &v, size_t from, size_t to) {
  return std::vector<uint8_t>(v.begin() + from, v.begin() + to);
}

void PutSignatureAt128(FakePart &part) {
  const uint8_t sig[] = {0x3C, 0x7A, 0x67, 0x95};
  std::memcpy(part.bytes.data() + 128, sig, 4);
}

TEST(EepromWriteTest, FullImageOnA256BytePart) {
  FakePart part(256);
  const ConfigImage image = Template();
  const TransferReport report = WriteEeprom(part, image, 138);
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(Messages(report), Texts{kSuccess});
  EXPECT_EQ(part.bytes, Bytes(image, 0, 256));
  EXPECT_EQ(part.writes, 64);
}

// The size check tells the halves apart by reading the part against itself,
// before the first write. Each row: the part, what it holds before the write,
// which word fails all ten attempts, which reads at sub-address 128 fail
// (after how many that go through); the message, and what the part holds
// afterwards.
TEST(EepromWriteTest, SizeCheck) {
  enum Content { Blank, SignatureAt128, CopyOfImageAt128, HalvesAlikeSigned };
  enum After { Image, Old, LowHalfOnly };
  const char *const kNoFit = kImageDoesNotFit;
  struct Case {
    const char *name;
    size_t size;
    Content content;
    int failingWord;  // -1: none
    int readsBeforeFailing;
    int readFailures;  // at sub-address 128; 0: none
    const char *message;
    After after;  // LowHalfOnly: 0..127 the image's (but failed words), the rest old
  };
  const Case cases[] = {
      {"256 blank", 256, Blank, -1, 0, 0, kSuccess, Image},
      {"256 signature at 128", 256, SignatureAt128, -1, 0, 0, kSuccess, Image},
      {"256 upper half a copy of the new first", 256, CopyOfImageAt128, -1, 0, 0, kSuccess, Image},
      // Halves alike and signed: taken for a 128-byte part holding an image.
      {"256 halves alike, signed", 256, HalvesAlikeSigned, -1, 0, 0, kNoFit, Old},
      {"256 word 0 fails", 256, SignatureAt128, 0, 0, 0, kWriteError, Image},
      // A part still busy answers a read late: the reads are retried.
      {"256 size read fails 9 times", 256, SignatureAt128, -1, 0, 9, kSuccess, Image},
      {"256 size read fails 10 times", 256, SignatureAt128, -1, 0, 10, kWriteError, Old},
      {"256 blank, second size read fails 9 times", 256, Blank, -1, 1, 9, kSuccess, Image},
      {"256 blank, second size read fails 10 times", 256, Blank, -1, 1, 10, kWriteError, LowHalfOnly},
      {"128 blank", 128, Blank, -1, 0, 0, kWriteError, LowHalfOnly},
      {"128 blank, word 0 fails", 128, Blank, 0, 0, 0, kWriteError, LowHalfOnly},
      {"128 blank, word 5 fails", 128, Blank, 5, 0, 0, kWriteError, LowHalfOnly},
      {"128 signed", 128, HalvesAlikeSigned, -1, 0, 0, kNoFit, Old},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ConfigImage image = Template();
    FakePart part(c.size);
    if (c.content == SignatureAt128) PutSignatureAt128(part);
    if (c.content == CopyOfImageAt128) std::memcpy(part.bytes.data() + 128, ImageBytes(image), 128);
    if (c.content == HalvesAlikeSigned) {
      ConfigImage old;
      BuildTemplate(old, TemplateCamera, 17, 0);
      for (size_t at = 0; at < c.size; ++at) part.bytes[at] = ImageBytes(old)[at % 128];
    }
    const std::vector<uint8_t> before = part.bytes;
    if (c.failingWord >= 0) {
      // Word k's first attempt is write call k + 1: nothing failed before it.
      for (int call = 1; call <= 10; ++call) part.failWrites.insert(c.failingWord + call);
    }
    if (c.readFailures != 0) {
      part.failReadAt = 128;
      part.readsBeforeFailing = c.readsBeforeFailing;
      part.readFailures = c.readFailures;
    }
    const TransferReport report = WriteEeprom(part, image, 138);
    EXPECT_EQ(report.ok, c.message == kSuccess);
    EXPECT_EQ(Messages(report), Texts{c.message});
    std::vector<uint8_t> expected = before;
    if (c.after == Image) std::memcpy(expected.data(), ImageBytes(image), c.size);
    if (c.after == LowHalfOnly) std::memcpy(expected.data(), ImageBytes(image), 128);
    // A word that failed all its attempts keeps what it held.
    if (c.failingWord >= 0) {
      std::memcpy(expected.data() + 4 * c.failingWord, before.data() + 4 * c.failingWord, 4);
    }
    EXPECT_EQ(part.bytes, expected);
  }
}

// A part may acknowledge a word and not store it. For every word of both
// images on both part sizes, over a blank part and over a signed one: a
// reported success means the part holds the image; otherwise every word holds
// the image's bytes or its old ones, and a 128-byte part never gets the
// image's upper half on its first.
TEST(EepromWriteTest, EveryWordAcknowledgedButNotStored) {
  struct ImageCase {
    const char *name;
    int used;
  };
  const ImageCase images[] = {{"64 words", 138}, {"32 words", 106}};
  for (size_t size : {size_t{256}, size_t{128}}) {
    for (bool blank : {true, false}) {
      for (const ImageCase &ic : images) {
        ConfigImage image = Template();
        if (ic.used <= 128) std::memset(ImageBytes(image) + 128, 0xFF, 128);
        const int words = WordsForUsed(ic.used);
        for (int w = 0; w < words; ++w) {
          SCOPED_TRACE(std::to_string(size) + (blank ? " blank, " : " signed, ") + ic.name +
                       ", word " + std::to_string(w));
          FakePart part(size);
          if (!blank) {
            ConfigImage old;
            BuildTemplate(old, TemplateCamera, 17, 0x40);
            std::memcpy(part.bytes.data(), ImageBytes(old), size);
          }
          const std::vector<uint8_t> before = part.bytes;
          part.dropAt.insert(4u * w);
          const TransferReport report = WriteEeprom(part, image, ic.used);
          const bool fits = size_t(words) * 4 <= size;
          const bool dropMatters =
              std::memcmp(ImageBytes(image) + 4 * w, before.data() + (4 * w) % size, 4) != 0;
          EXPECT_EQ(report.ok, fits && !dropMatters);
          if (report.ok) {
            EXPECT_EQ(Slice(part.bytes, 0, 4 * words), Bytes(image, 0, 4 * words));
          }
          for (size_t at = 0; at < size; at += 4) {
            const bool isOld = Slice(part.bytes, at, at + 4) == Slice(before, at, at + 4);
            const bool isImage = Slice(part.bytes, at, at + 4) == Bytes(image, at, at + 4);
            EXPECT_TRUE(isOld || isImage) << "word " << at / 4;
          }
          // A signed 128-byte part that cannot take the image keeps it whole.
          if (!fits && !blank) EXPECT_EQ(part.bytes, before);
        }
      }
    }
  }
}

// No one read decides the size. For every read of a write, on both part
// sizes, blank and signed: that read acknowledged without filling the buffer,
// or failing once (and then, tried again, acknowledged without data), leaves
// the write with the message and the part with the bytes the write gives
// without it (a 128-byte part never gets the image's upper half on its first).
TEST(EepromWriteTest, EveryReadAcknowledgedWithoutDataOrFailed) {
  enum Glitch { Empty, Failed, FailedThenEmpty, TwoEmpty };
  static const char *const kGlitchNames[] = {", empty", ", failed", ", failed, then empty",
                                             ", empty with the next"};
  for (size_t size : {size_t{256}, size_t{128}}) {
    for (bool blank : {true, false}) {
      const ConfigImage image = Template();
      ConfigImage old;
      BuildTemplate(old, TemplateCamera, 17, 0x40);
      auto fresh = [&] {
        FakePart part(size);
        if (!blank) std::memcpy(part.bytes.data(), ImageBytes(old), size);
        return part;
      };
      FakePart healthy = fresh();
      const Texts expected = Messages(WriteEeprom(healthy, image, 138));
      const std::string name = std::to_string(size) + (blank ? " blank" : " signed");
      // What each part gives without a glitch, so the table cannot pass on
      // a harness that never writes.
      const Texts expectedHere = size == 256 ? Texts{kSuccess}
                                 : blank     ? Texts{kWriteError}
                                             : Texts{kImageDoesNotFit};
      ASSERT_EQ(expected, expectedHere) << name;
      std::vector<std::string> reads;  // "r SUB" of each read, in order
      for (const std::string &line : healthy.log) {
        if (line[0] == 'r') reads.push_back(line);
      }
      for (Glitch glitch : {Empty, Failed, FailedThenEmpty, TwoEmpty}) {
        for (int n = 1; n <= healthy.reads; ++n) {
          SCOPED_TRACE(name + kGlitchNames[glitch] + " read " + std::to_string(n) + " (" +
                       reads[n - 1] + ")");
          FakePart part = fresh();
          if (glitch == Empty || glitch == TwoEmpty) part.emptyReads.insert(n);
          if (glitch == Failed || glitch == FailedThenEmpty) part.failedReads.insert(n);
          if (glitch == FailedThenEmpty || glitch == TwoEmpty) part.emptyReads.insert(n + 1);
          EXPECT_EQ(Messages(WriteEeprom(part, image, 138)), expected);
          EXPECT_EQ(part.bytes, healthy.bytes);
        }
      }
    }
  }
}

// A word the part did not keep, whose read-back the driver acknowledges
// without data: the buffer never held the image's word, so it does not pass.
TEST(EepromWriteTest, AnEmptyReadBackNeverPassesForTheImage) {
  const ConfigImage image = Template();
  int zero = -1;  // a word of 0s, which a zero-filled buffer would match
  for (int i = 1; i < kFullWords && zero < 0; ++i) {
    if (GetLe32(ImageBytes(image) + 4 * i) == 0) zero = i;
  }
  ASSERT_GE(zero, 0);
  FakePart probe(256);
  ASSERT_TRUE(WriteEeprom(probe, image, 138).ok);
  std::vector<int> readBack;  // the read call of each word's read-back
  int reads = 0;
  for (const std::string &line : probe.log) {
    if (line[0] == 'r') ++reads;
    if (line == "r " + std::to_string(4 * zero)) readBack.push_back(reads);
  }
  ASSERT_FALSE(readBack.empty());
  FakePart part(256);
  part.dropAt.insert(4u * zero);
  part.emptyReads.insert(readBack.back());
  const TransferReport report = WriteEeprom(part, image, 138);
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(Messages(report), Texts{kWriteError});
}

// What the measurement costs: a differing pair whose lower word reads 0
// (what its buffer held) has that word read again; nothing else is read twice.
TEST(EepromWriteTest, ALowerWordOfZeroIsReadAgainBeforeItDecides) {
  FakePart part(256);
  const ConfigImage image = Template();
  std::memcpy(part.bytes.data(), ImageBytes(image), 256);
  std::memset(part.bytes.data() + 128, 0x11, 4);  // word 32 differs from word 0
  std::memset(part.bytes.data(), 0, 4);           // and word 0 reads as 0
  part.bytes[200] ^= 0xFF;                        // word 50 to write
  ASSERT_EQ(WriteOutcome::Written, WriteImageWords(part, image, kFullWords, uint64_t{1} << 50));
  EXPECT_EQ(part.log, (std::vector<std::string>{"r 0", "r 128", "r 0", "w 200"}));
}

TEST(EepromWriteTest, OnlyTheWordsAskedFor) {
  FakePart part(256);
  const ConfigImage image = Template();
  std::memcpy(part.bytes.data(), ImageBytes(image), 256);
  part.bytes[200] ^= 0xFF;  // word 50
  part.bytes[9] ^= 0xFF;    // word 2
  ASSERT_EQ(WriteOutcome::Written, WriteImageWords(part, image, kFullWords, (uint64_t{1} << 50) | (uint64_t{1} << 2)));
  EXPECT_EQ(part.bytes, Bytes(image, 0, 256));
  // The size is told before the first write, by the first pair that differs.
  EXPECT_EQ(part.log, (std::vector<std::string>{"r 0", "r 128", "w 8", "w 200"}));
}

TEST(EepromWriteTest, OnlyLowWordsLeaveTheUpperHalfUnlooked) {
  FakePart part(256);
  const ConfigImage image = Template();
  std::memcpy(part.bytes.data(), ImageBytes(image), 256);
  part.bytes[9] ^= 0xFF;  // word 2
  ASSERT_EQ(WriteOutcome::Written, WriteImageWords(part, image, kFullWords, ChangedWords(image, part.bytes.data(), kFullWords)));
  EXPECT_EQ(part.log, (std::vector<std::string>{"w 8"}));
}

TEST(EepromWriteTest, MeasuringTheUpperHalfWritesNothing) {
  // A 256-byte part holding the signature at 128 too: the measurement reads
  // on past 128 and writes nothing; only the changed word goes out.
  FakePart part(256);
  ConfigImage image = Template();
  std::memcpy(ImageBytes(image) + 128, ImageBytes(image), 4);
  std::memcpy(part.bytes.data(), ImageBytes(image), 256);
  part.bytes[200] ^= 0xFF;  // word 50
  const uint64_t changed = ChangedWords(image, part.bytes.data(), kFullWords);
  EXPECT_EQ(changed, uint64_t{1} << 50);
  ASSERT_EQ(WriteOutcome::Written, WriteImageWords(part, image, kFullWords, changed));
  EXPECT_EQ(part.bytes, Bytes(image, 0, 256));
  EXPECT_EQ(std::count(part.log.begin(), part.log.end(), "w 200"), 1);
  EXPECT_EQ(std::count_if(part.log.begin(), part.log.end(),
                          [](const std::string &l) { return l[0] == 'w'; }),
            1);
}

TEST(EepromReadPartTest, SignedUnsignedAndSmallParts) {
  const ConfigImage image = Template();
  struct Case {
    size_t size;
    bool signedPart;
    bool signatureAt128;
    bool unsignedToo;
    bool ok;
    int words;
  };
  // The size is read off the part against itself: a 256-byte part holding
  // the signature at 128 as well still holds 64 words.
  const Case cases[] = {
      {256, true, false, false, true, 64}, {128, true, false, false, true, 32},
      {256, true, true, false, true, 64},  {256, false, false, true, true, 64},
      {256, false, false, false, false, 0},
  };
  for (const Case &c : cases) {
    FakePart part(c.size);
    if (c.signedPart) std::memcpy(part.bytes.data(), ImageBytes(image), c.size);
    if (c.signatureAt128) PutSignatureAt128(part);
    PartContent content;
    const TransferReport report = ReadPart(part, content, c.unsignedToo);
    EXPECT_EQ(c.ok, report.ok) << c.size;
    EXPECT_EQ(c.words, content.words) << c.size;
    // Every word is read (and paused after) once the signature test passed.
    EXPECT_EQ(c.ok ? 64 : 0, std::count(part.log.begin(), part.log.end(), "pause")) << c.size;
    if (c.ok) {
      EXPECT_EQ(0, std::memcmp(content.bytes, part.bytes.data(), c.size));
    } else {
      EXPECT_EQ(Texts{"Invalid EPROM Signature"}, Texts(report.messages.begin(), report.messages.end()));
    }
  }
}

TEST(EepromWriteTest, RefusalsWriteNothing) {
  struct Case {
    long status;
    bool invalid;
    Texts messages;
  };
  const Case cases[] = {
      {0, true, {"Invalid EPROM Signature"}},
      {21, false, {"EPROM device not ready", "EPROM device not found"}},
      {0x8007048F, false, {"EPROM device not detected", "EPROM device not found"}},
  };
  for (const Case &c : cases) {
    FakePart part(256);
    part.status = c.status;
    ConfigImage image = Template();
    if (c.invalid) image.signature[0] = 0;
    const TransferReport report = WriteEeprom(part, image, 138);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(Messages(report), c.messages);
    EXPECT_EQ(part.writes, 0);
  }
}

TEST(EepromReadTest, MirrorTestChoosesTheLength) {
  struct Case {
    size_t size;
    bool signatureAt128;
    int words;
  };
  const Case cases[] = {{256, false, 64}, {128, false, 32}, {256, true, 32}};
  for (const Case &c : cases) {
    FakePart part(c.size);
    const ConfigImage written = Template();
    std::memcpy(part.bytes.data(), ImageBytes(written), c.size);
    if (c.signatureAt128) PutSignatureAt128(part);
    ConfigImage image;
    std::memset(&image, 0xEE, sizeof image);
    const TransferReport report = ReadEeprom(part, image);
    EXPECT_TRUE(report.ok);
    const auto pauses = std::count(part.log.begin(), part.log.end(), "pause");
    EXPECT_EQ(pauses, c.words);
    EXPECT_EQ(Bytes(image, 0, 4 * c.words), Slice(part.bytes, 0, 4 * c.words));
  }
}

}  // namespace
