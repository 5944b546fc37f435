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
// The upper-half check decides the part's size by reading only. Each row:
// the part, what its upper half holds before the write, which write calls
// fail (word k's first attempt is call k + 1 when nothing failed before it),
// which read fails; the outcome, and whether bytes 128..255 got the image's.
TEST(EepromWriteTest, UpperHalfCheck) {
  enum Upper { Blank, SignatureAt128, CopyOfFirstHalf };
  auto calls = [](int first, int count) {
    std::set<int> s;
    for (int i = 0; i < count; ++i) s.insert(first + i);
    return s;
  };
  struct Case {
    const char *name;
    size_t size;
    Upper upper;
    std::set<int> failWrites;
    uint32_t failReadAt;
    bool ok;
    bool upperWritten;
  };
  const Case cases[] = {
      {"256 blank", 256, Blank, {}, 0xFFFFFFFF, true, true},
      {"256 signature at 128", 256, SignatureAt128, {}, 0xFFFFFFFF, true, true},
      // The one 256-byte part taken for a 128-byte one: its whole upper half
      // already mirrors the new first half. Refused, never corrupted.
      {"256 upper half a copy of the first", 256, CopyOfFirstHalf, {}, 0xFFFFFFFF, false, false},
      {"256 word 0 fails", 256, SignatureAt128, calls(1, 10), 0xFFFFFFFF, false, true},
      {"256 mirror read fails", 256, Blank, {}, 128, false, false},
      {"128", 128, Blank, {}, 0xFFFFFFFF, false, false},
      {"128 word 0 fails", 128, Blank, calls(1, 10), 0xFFFFFFFF, false, false},
      // The failed word's mirror differs from the image: it must not count.
      {"128 word 5 fails", 128, Blank, calls(6, 10), 0xFFFFFFFF, false, false},
      {"128 word 5 fails 9 times", 128, Blank, calls(6, 9), 0xFFFFFFFF, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ConfigImage image = Template();
    FakePart part(c.size);
    if (c.upper == SignatureAt128) PutSignatureAt128(part);
    if (c.upper == CopyOfFirstHalf) std::memcpy(part.bytes.data() + 128, ImageBytes(image), 128);
    const std::vector<uint8_t> before = part.bytes;
    part.failWrites = c.failWrites;
    part.failReadAt = c.failReadAt;
    const TransferReport report = WriteEeprom(part, image, 138);
    EXPECT_EQ(report.ok, c.ok);
    EXPECT_EQ(Messages(report), Texts{c.ok ? kSuccess : kWriteError});
    // Every word holds the image's bytes or what it held before; the first
    // half is never overwritten by the upper half.
    for (size_t w = 0; w < c.size / 4; ++w) {
      const std::vector<uint8_t> now = Slice(part.bytes, 4 * w, 4 * w + 4);
      EXPECT_TRUE(now == Bytes(image, 4 * w, 4 * w + 4) || now == Slice(before, 4 * w, 4 * w + 4))
          << "word " << w;
    }
    if (c.size == 256) {
      EXPECT_EQ(Slice(part.bytes, 128, 256),
                c.upperWritten ? Bytes(image, 128, 256) : Slice(before, 128, 256));
    } else if (c.failWrites.empty()) {
      EXPECT_EQ(part.bytes, Bytes(image, 0, 128));
    }
  }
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
  ASSERT_TRUE(WriteImageWords(part, image, kFullWords, changed));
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
