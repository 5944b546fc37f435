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
    if (sub == failReadAt) return false;
    for (int b = 0; b < 4; ++b) word[b] = bytes[(sub + b) % bytes.size()];
    return true;
  }
  bool WriteWord(uint32_t sub, const uint8_t *word) override {
    log.push_back("w " + std::to_string(sub));
    ++writes;
    if (failWrites.count(writes) != 0) return false;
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
  std::set<int> failWrites;  // 1-based numbers of the write calls that fail
  int writes = 0;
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

// The upper-half check decides the part's size whatever bytes 128..131 hold.
// Each row: the part's size, whether it holds the signature at 128 before the
// write, which write calls fail; the expected outcome and where the calls went.
TEST(EepromWriteTest, UpperHalfCheck) {
  struct Case {
    const char *name;
    size_t size;
    bool signatureAt128;
    std::set<int> failWrites;
    bool ok;
    bool upperWritten;  // bytes 128..255 hold the image's
  };
  // Write calls: 1..32 the first half; on a 256-byte part holding the
  // signature at 128, 33.. the marker; on a 128-byte part 33.. the marker,
  // then the restore of word 0.
  std::set<int> marker10;
  for (int i = 33; i < 43; ++i) marker10.insert(i);
  std::set<int> restore9;
  for (int i = 34; i < 43; ++i) restore9.insert(i);
  const Case cases[] = {
      {"256 blank", 256, false, {}, true, true},
      {"256 signature at 128", 256, true, {}, true, true},
      {"256 signature at 128, marker fails 9 times", 256, true, {33, 34, 35, 36, 37, 38, 39, 40, 41},
       true, true},
      {"256 signature at 128, marker fails 10 times", 256, true, marker10, false, false},
      {"128", 128, false, {}, false, false},
      {"128, restore fails 9 times", 128, false, restore9, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FakePart part(c.size);
    if (c.signatureAt128 && c.size == 256) PutSignatureAt128(part);
    const std::vector<uint8_t> before = part.bytes;
    part.failWrites = c.failWrites;
    const ConfigImage image = Template();
    const TransferReport report = WriteEeprom(part, image, 138);
    EXPECT_EQ(report.ok, c.ok);
    EXPECT_EQ(Messages(report), Texts{c.ok ? kSuccess : kWriteError});
    // The first half is always the image's: never overwritten by the upper
    // half, never left holding the marker.
    EXPECT_EQ(Slice(part.bytes, 0, 128), Bytes(image, 0, 128));
    if (c.size == 256) {
      EXPECT_EQ(Slice(part.bytes, 128, 256),
                c.upperWritten ? Bytes(image, 128, 256) : Slice(before, 128, 256));
    }
  }
}

// A restore that fails every attempt leaves the marker on word 0: the write
// still never reports success.
TEST(EepromWriteTest, FailedRestoreIsAFailure) {
  FakePart part(128);
  for (int i = 34; i < 44; ++i) part.failWrites.insert(i);
  const ConfigImage image = Template();
  const TransferReport report = WriteEeprom(part, image, 138);
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(Messages(report), Texts{kWriteError});
  EXPECT_EQ(Slice(part.bytes, 4, 128), Bytes(image, 4, 128));
}

// A failed read of sub-address 128 leaves the part unmeasured: no upper half.
TEST(EepromWriteTest, UnreadableUpperHalfStopsTheWrite) {
  FakePart part(256);
  part.failReadAt = 128;
  const std::vector<uint8_t> before = part.bytes;
  const ConfigImage image = Template();
  const TransferReport report = WriteEeprom(part, image, 138);
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(Slice(part.bytes, 0, 128), Bytes(image, 0, 128));
  EXPECT_EQ(Slice(part.bytes, 128, 256), Slice(before, 128, 256));
}

TEST(EepromWriteTest, OnlyTheWordsAskedFor) {
  FakePart part(256);
  const ConfigImage image = Template();
  std::memcpy(part.bytes.data(), ImageBytes(image), 256);
  part.bytes[200] ^= 0xFF;  // word 50
  part.bytes[9] ^= 0xFF;    // word 2
  ASSERT_TRUE(WriteImageWords(part, image, kFullWords, (uint64_t{1} << 50) | (uint64_t{1} << 2)));
  EXPECT_EQ(part.bytes, Bytes(image, 0, 256));
  EXPECT_EQ(part.log, (std::vector<std::string>{"w 8", "r 128", "w 200"}));
}

TEST(EepromWriteTest, OnlyLowWordsLeaveTheUpperHalfUnlooked) {
  FakePart part(256);
  const ConfigImage image = Template();
  std::memcpy(part.bytes.data(), ImageBytes(image), 256);
  part.bytes[9] ^= 0xFF;  // word 2
  ASSERT_TRUE(WriteImageWords(part, image, kFullWords, ChangedWords(image, part.bytes.data(), kFullWords)));
  EXPECT_EQ(part.log, (std::vector<std::string>{"w 8"}));
}

TEST(EepromWriteTest, AMarkerAt128IsAlwaysWrittenOver) {
  // A 256-byte part holding the signature at 128 too: the measurement puts a
  // marker there, so word 32 goes out although it was not asked for.
  FakePart part(256);
  ConfigImage image = Template();
  std::memcpy(ImageBytes(image) + 128, ImageBytes(image), 4);
  std::memcpy(part.bytes.data(), ImageBytes(image), 256);
  part.bytes[200] ^= 0xFF;  // word 50
  const uint64_t changed = ChangedWords(image, part.bytes.data(), kFullWords);
  EXPECT_EQ(changed, uint64_t{1} << 50);
  ASSERT_TRUE(WriteImageWords(part, image, kFullWords, changed));
  EXPECT_EQ(part.bytes, Bytes(image, 0, 256));
}

TEST(EepromReadPartTest, SignedUnsignedAndSmallParts) {
  const ConfigImage image = Template();
  struct Case {
    size_t size;
    bool signedPart;
    bool unsignedToo;
    bool ok;
    int words;
  };
  const Case cases[] = {
      {256, true, false, true, 64}, {128, true, false, true, 32}, {256, false, true, true, 64},
      {256, false, false, false, 0},
  };
  for (const Case &c : cases) {
    FakePart part(c.size);
    if (c.signedPart) std::memcpy(part.bytes.data(), ImageBytes(image), c.size);
    PartContent content;
    const TransferReport report = ReadPart(part, content, c.unsignedToo);
    EXPECT_EQ(c.ok, report.ok) << c.size;
    EXPECT_EQ(c.words, content.words) << c.size;
    EXPECT_EQ(c.words, std::count(part.log.begin(), part.log.end(), "pause")) << c.size;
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
