// The whole fault matrix of the EEPROM transfer, in-process over a part
// that fails on command: on a write every word failing 1, 9 and 10 times, on
// a read every word failing, and the board unplugged after every call of the
// start-up read and of a write, on parts of 256 and 128 bytes and for images
// of 64 and 32 words. The case lists are generated from the tables below.
//
// For every case: a failure is never reported as success, and every word of
// the part holds the image's bytes or what it held before, never anything
// else; a reported success means every word asked for is on the part.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "eeprom_transfer.h"
#include "string_area.h"
#include "templates.h"
#include "validation.h"

namespace {

const char kSuccess[] = "EPROM was programmed successfully";
const char kWriteError[] = "Error while writing EPROM";
const long kUnpluggedStatus = 0x80070001L;

// A part of 128 (addresses wrap) or 256 bytes. Writes at one sub-address
// fail a number of times, reads at one sub-address fail once, and after a
// number of calls every call fails, as on an unplugged board.
class FaultyPart final : public EepromPort {
 public:
  explicit FaultyPart(const std::vector<uint8_t> &content) : bytes(content) {}

  long QueryEeprom() override { return Call() ? 0 : kUnpluggedStatus; }
  bool ReadWord(uint32_t sub, uint8_t *word) override {
    if (!Call()) return false;
    if (sub == failReadAt && readFailures > 0) {
      --readFailures;
      return false;
    }
    for (int b = 0; b < 4; ++b) word[b] = bytes[(sub + b) % bytes.size()];
    return true;
  }
  bool WriteWord(uint32_t sub, const uint8_t *word) override {
    if (!Call()) return false;
    if (sub == failWriteAt && writeFailures > 0) {
      --writeFailures;
      return false;
    }
    for (int b = 0; b < 4; ++b) bytes[(sub + b) % bytes.size()] = word[b];
    return true;
  }
  bool ReadChipId(uint32_t *value) override {
    *value = 18;
    return Call();
  }
  bool ReadChipConfig(uint32_t *value) override {
    *value = 0x10;
    return Call();
  }
  void Pause() override { ++pauses; }

  std::vector<uint8_t> bytes;
  uint32_t failWriteAt = 0xFFFFFFFF;
  int writeFailures = 0;
  uint32_t failReadAt = 0xFFFFFFFF;
  int readFailures = 0;
  long unplugAfter = -1;  // calls that go through; -1: never unplugged
  long calls = 0;
  long pauses = 0;

 private:
  bool Call() {
    const bool through = unplugAfter < 0 || calls < unplugAfter;
    ++calls;
    return through;
  }
};

// The images written: a video template (used 138: 64 words) and a small one
// with no string (used 106: 32 words).
struct ImageRow {
  const char *name;
  bool small;
};
const ImageRow kImages[] = {{"template", false}, {"small", true}};

const size_t kPartSizes[] = {256, 128};

ConfigImage MakeImage(bool small, int *used) {
  ConfigImage image;
  BuildTemplate(image, TemplateVideo, 18, 0);
  ImageSizes sizes{};
  RecomputeSizes(image, sizes);
  if (small) PlaceStringText(image, sizes, StringProduct, nullptr, 0);
  *used = sizes.used;
  return image;
}

// What the part held before: a signed camera image, every word unlike the
// video template's (the tail past its strings is a pattern).
std::vector<uint8_t> OldContent(size_t size) {
  ConfigImage old;
  BuildTemplate(old, TemplateCamera, 17, 0x40);
  std::vector<uint8_t> bytes(ImageBytes(old), ImageBytes(old) + kImageSize);
  for (size_t i = 140; i < kImageSize; ++i) bytes[i] = static_cast<uint8_t>(0xA5 ^ i);
  bytes.resize(size);
  return bytes;
}

bool Says(const TransferReport &r, const char *text) {
  for (const char *m : r.messages) {
    if (std::strcmp(m, text) == 0) return true;
  }
  return false;
}

// Every word is the image's (at its address on the part) or the old one.
void ExpectWordsFromEither(const FaultyPart &part, const std::vector<uint8_t> &old,
                           const ConfigImage &image, int words, const std::string &where) {
  const uint8_t *img = ImageBytes(image);
  for (size_t at = 0; at < part.bytes.size(); at += 4) {
    const bool isOld = std::memcmp(&part.bytes[at], &old[at], 4) == 0;
    const bool isImage = at / 4 < static_cast<size_t>(words) && std::memcmp(&part.bytes[at], img + at, 4) == 0;
    EXPECT_TRUE(isOld || isImage) << where << ": word " << at / 4 << " is neither";
  }
}

// The checks every write case shares; returns whether it succeeded.
bool CheckWrite(const TransferReport &r, const FaultyPart &part, const std::vector<uint8_t> &old,
                const ConfigImage &image, int words, const std::string &where) {
  // A write that ran ends with exactly one of the two; one stopped by the
  // device check says neither.
  EXPECT_EQ(Says(r, kSuccess), r.ok) << where;
  EXPECT_FALSE(Says(r, kSuccess) && Says(r, kWriteError)) << where;
  EXPECT_FALSE(r.messages.empty()) << where << ": the outcome is told";
  ExpectWordsFromEither(part, old, image, words, where);
  if (r.ok) {
    // Everything asked for is on the part, and none of it wrapped.
    EXPECT_LE(static_cast<size_t>(words) * 4, part.bytes.size()) << where;
    EXPECT_EQ(0, std::memcmp(part.bytes.data(), ImageBytes(image), 4u * words)) << where;
  }
  return r.ok;
}

TEST(TransferMatrix, EveryWordOfAWriteFailing1And9And10Times) {
  int cases = 0;
  for (size_t size : kPartSizes) {
    for (const ImageRow &row : kImages) {
      int used = 0;
      const ConfigImage image = MakeImage(row.small, &used);
      const int words = WordsForUsed(used);
      const bool fits = static_cast<size_t>(words) * 4 <= size;
      for (int w = 0; w < words; ++w) {
        for (int times : {1, 9, 10}) {
          const std::vector<uint8_t> old = OldContent(size);
          FaultyPart part(old);
          part.failWriteAt = 4u * w;
          part.writeFailures = times;
          const std::string where = std::to_string(size) + "-byte part, " + row.name + ", word " +
                                    std::to_string(w) + " failing " + std::to_string(times);
          const TransferReport r = WriteEeprom(part, image, used);
          const bool ok = CheckWrite(r, part, old, image, words, where);
          // A 128-byte part never takes 64 words; on it, words from 32 on are
          // never tried, so their failures change nothing.
          const bool reached = fits || w < 32;
          EXPECT_EQ(ok, fits && times < 10) << where;
          if (times == 10 && reached) {
            EXPECT_EQ(0, std::memcmp(&part.bytes[4 * w], &old[4 * w], 4)) << where << ": failed word";
          }
          ++cases;
        }
      }
    }
  }
  EXPECT_EQ(cases, 3 * (64 + 32) * 2);
}

TEST(TransferMatrix, EveryWordOfAReadFailing) {
  for (size_t size : kPartSizes) {
    const std::vector<uint8_t> old = OldContent(size);
    // Sub-address 128 is read once more, as the mirror test, before the words.
    for (int w = 0; w < 64; ++w) {
      FaultyPart part(old);
      part.failReadAt = 4u * w;
      part.readFailures = 1;
      ConfigImage image;
      std::memset(&image, 0x5A, sizeof image);
      const std::string where = std::to_string(size) + "-byte part, word " + std::to_string(w);
      const TransferReport r = ReadEeprom(part, image);
      EXPECT_EQ(part.bytes, old) << where << ": a read wrote";
      // The first read of sub-address 0 is the signature test; a failed
      // mirror test keeps the signature and reads 32 words, none failing.
      const bool mirror = w == 32;
      const int wordsRead = size == 128 || mirror ? 32 : 64;
      if (!mirror && w < wordsRead) {
        EXPECT_FALSE(r.ok) << where;
        EXPECT_FALSE(r.messages.empty()) << where << ": the failure is told";
      } else {
        EXPECT_TRUE(r.ok) << where;
      }
      // Words read are the part's; a failed one may hold anything.
      for (int i = 0; i < wordsRead; ++i) {
        if (i == w || (w == 0 && !r.ok)) continue;
        EXPECT_EQ(0, std::memcmp(ImageBytes(image) + 4 * i, &old[(4 * i) % size], 4)) << where << ", word " << i;
      }
    }
  }
}

// Unplugged after k calls, for every k up to the calls of a clean run.
TEST(TransferMatrix, UnpluggedAfterEveryCallOfAStartUpRead) {
  for (size_t size : kPartSizes) {
    const std::vector<uint8_t> old = OldContent(size);
    FaultyPart clean(old);
    ConfigImage image;
    TransferReport report;
    ASSERT_EQ(DetectEeprom(clean, image, report), DetectResult::ReadSigned);
    for (long k = 0; k <= clean.calls; ++k) {
      FaultyPart part(old);
      part.unplugAfter = k;
      TransferReport r;
      const std::string where = std::to_string(size) + "-byte part, unplugged after " + std::to_string(k);
      const DetectResult d = DetectEeprom(part, image, r);
      EXPECT_EQ(part.bytes, old) << where << ": a read wrote";
      if (k < clean.calls && d == DetectResult::ReadSigned) {
        EXPECT_FALSE(r.ok) << where;
        EXPECT_FALSE(r.messages.empty()) << where;
      }
      if (k == clean.calls) {
        EXPECT_TRUE(r.ok && d == DetectResult::ReadSigned) << where;
      }
    }
  }
}

// Every part and image but a 64-word image on a 128-byte part, below.
void UnplugEveryCallOfAWrite(bool only128Template) {
  for (size_t size : kPartSizes) {
    for (const ImageRow &row : kImages) {
      if ((size == 128 && !row.small) != only128Template) continue;
      int used = 0;
      const ConfigImage image = MakeImage(row.small, &used);
      const int words = WordsForUsed(used);
      const std::vector<uint8_t> old = OldContent(size);
      FaultyPart clean(old);
      const bool cleanOk = WriteEeprom(clean, image, used).ok;
      for (long k = 0; k <= clean.calls; ++k) {
        FaultyPart part(old);
        part.unplugAfter = k;
        const std::string where = std::to_string(size) + "-byte part, " + row.name +
                                  ", unplugged after " + std::to_string(k);
        const bool ok = CheckWrite(WriteEeprom(part, image, used), part, old, image, words, where);
        EXPECT_EQ(ok, cleanOk && k == clean.calls) << where;
      }
    }
  }
}

TEST(TransferMatrix, UnpluggedAfterEveryCallOfAWrite) {
  UnplugEveryCallOfAWrite(false);
}

// A 64-word image on a 128-byte part: the upper-half check reads only, so no
// unplugging can leave a word that is neither the image's nor the old one.
TEST(TransferMatrix, UnpluggedAfterEveryCallOfAWriteOf64WordsTo128Bytes) {
  UnplugEveryCallOfAWrite(true);
}

}  // namespace
