// Random images and random edit sequences, seeded and bounded. Run under the
// sanitizers, any access outside an image shows up: every image and every
// text buffer is a heap block of exactly its size. After each step the sizes
// must agree with the image, and a well-formed image must stay well-formed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "image_test_util.h"
#include "string_area.h"
#include "templates.h"
#include "validation.h"

namespace {

// The fixed seed lets a failing round, named in the test's message, be reached again by running
// the same build.
constexpr uint32_t kSeed = 20240611;
constexpr int kRounds = 2500;
constexpr int kStepsPerRound = 30;

class Rng {
 public:
  explicit Rng(uint32_t seed) : gen_(seed) {}
  // Gives 0 to n - 1. n must be positive, as the remainder by 0 is undefined, so callers pass a
  // count or add 1 to a limit that may be 0.
  int Below(int n) { return static_cast<int>(gen_() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  uint32_t Bits() { return gen_(); }

 private:
  std::mt19937 gen_;
};

// With no OEM data the string area holds 256 - 106 = 150 bytes, and a text of n units takes 2 * n
// + 4, so 73 just fits and 74 does not. At 126 units the descriptor length reaches 256, one more
// than a byte can hold.
const int kTextLengths[] = {0, 1, 3, 8, 20, 60, 72, 73, 74, 80, 126, 200};

// n is a lower bound: a surrogate pair drawn last makes the text one unit longer, and case 3
// mostly adds nothing and draws again. The zero it sometimes adds ends the text early for the code
// under test, although the full length is passed.
std::vector<uint16_t> RandomText(Rng &rng) {
  size_t n = kTextLengths[rng.Below(sizeof kTextLengths / sizeof kTextLengths[0])];
  if (rng.Chance(30)) n = rng.Below(140);
  std::vector<uint16_t> text;
  while (text.size() < n) {
    switch (rng.Below(10)) {
      case 0:
        text.push_back(static_cast<uint16_t>(0xD800 + rng.Below(0x400)));  // lone high
        break;
      case 1:
        text.push_back(static_cast<uint16_t>(0xD800 + rng.Below(0x400)));
        text.push_back(static_cast<uint16_t>(0xDC00 + rng.Below(0x400)));
        break;
      case 2:
        text.push_back(static_cast<uint16_t>(rng.Bits()));
        break;
      case 3:
        if (rng.Chance(10)) text.push_back(0);
        break;
      default:
        text.push_back(static_cast<uint16_t>(' ' + rng.Below(95)));
    }
  }
  return text;
}

// 146 leaves 4 bytes, the size of a descriptor without text; 148 leaves 2, 150 none, and 152
// starts the string area past the image. 0x100 and 0x1FE do not fit the length byte, and INT32_MAX
// - 105 is the smallest value that overflows when 106 is added.
const int32_t kSpecialOemLengths[] = {
    0,
    2,
    7,
    144,
    146,
    148,
    150,
    152,
    0xFF,
    0x100,
    0x1FE,
    -1,
    -2,
    INT32_MIN,
    INT32_MAX,
    INT32_MIN + 1,
    INT32_MAX - 105,
};

int32_t RandomOemLength(Rng &rng) {
  if (rng.Chance(50)) {
    return kSpecialOemLengths[rng.Below(sizeof kSpecialOemLengths / sizeof kSpecialOemLengths[0])];
  }
  if (rng.Chance(50)) return 2 * rng.Below(80);
  return static_cast<int32_t>(rng.Bits());
}

// Random bytes everywhere, with the string fields often pushed to the edges.
void FillRaw(Rng &rng, ConfigImage &img) {
  uint8_t *b = ImageBytes(img);
  for (size_t i = 0; i < kImageSize; ++i) b[i] = static_cast<uint8_t>(rng.Bits());
  for (int s = 1; s <= 3; ++s) {
    // Slot s keeps its offset in byte 10 + 2 * s and its length in the next one. An offset of 240
    // or more with a random length usually runs over the image's end, and an offset of 0 beside a
    // leftover length is an empty slot that breaks the rules.
    if (rng.Chance(30)) b[10 + 2 * s] = static_cast<uint8_t>(240 + rng.Below(16));
    if (rng.Chance(20)) b[10 + 2 * s] = 0;
  }
  if (rng.Chance(50)) b[33] = static_cast<uint8_t>(rng.Below(160));
}

// A well-formed image whose descriptors lie anywhere in the string area, in
// any order and with gaps; some descriptors run on past their length.
void FillWellFormed(Rng &rng, ConfigImage &img) {
  FillRaw(rng, img);
  uint8_t *b = ImageBytes(img);
  // An even length of at most 150, so the string area starts at 256 at the latest and room cannot
  // be negative.
  const int oem = 2 * rng.Below(rng.Chance(80) ? 20 : 76);
  b[33] = static_cast<uint8_t>(oem);
  const int start = 106 + oem;
  int room = 256 - start;
  int slots[3] = {1, 2, 3};
  std::shuffle(slots, slots + 3, std::mt19937(rng.Bits()));
  const int count = rng.Below(4);
  int lengths[3] = {0, 0, 0};
  for (int i = 0; i < count; ++i) {
    // room is even here because the OEM length and the descriptor lengths are, so any room below 4
    // gives a negative maxChars and ends the loop. An odd 3 would round to 0 and let a 4-byte
    // descriptor through.
    const int maxChars = (room - 4) / 2;
    if (maxChars < 0) break;
    lengths[i] = 2 * rng.Below(std::min(maxChars, 40) + 1) + 4;
    room -= lengths[i];
  }
  for (int s = 1; s <= 3; ++s) b[10 + 2 * s] = b[11 + 2 * s] = 0;
  uint8_t map = static_cast<uint8_t>(b[18] & 0xC0);
  // Slots and kinds are both permutations, so no two kinds can end up sharing a slot.
  int kinds[3] = {0, 1, 2};
  std::shuffle(kinds, kinds + 3, std::mt19937(rng.Bits()));
  int at = start;
  for (int i = 0; i < 3; ++i) {
    if (lengths[i] == 0) continue;
    // The position, the lengths still to be laid out and the room left add up to 256 throughout,
    // so any gap up to room is fine. With start 108 and lengths 10 and 20, room is 118; a gap of
    // 100 puts the first at 208 to 218 and leaves 18, so the second ends at 256 at most.
    const int gap = rng.Below(room + 1);
    at += gap;
    room -= gap;
    const int len = lengths[i];
    b[at] = static_cast<uint8_t>(len);
    b[at + 1] = 0x03;
    // No byte is zero, so a text without the terminator written below has no end of its own within
    // its length.
    for (int j = at + 2; j < at + len; ++j) b[j] = static_cast<uint8_t>(1 + rng.Below(255));
    if (rng.Chance(85)) b[at + len - 2] = b[at + len - 1] = 0;
    b[10 + 2 * slots[i]] = static_cast<uint8_t>(at);
    b[11 + 2 * slots[i]] = static_cast<uint8_t>(len);
    // One descriptor in ten or so stays without a kind: its slot is occupied though no kind refers
    // to it, which the rules allow.
    if (rng.Chance(90)) map |= static_cast<uint8_t>(slots[i] << (2 * kinds[i]));
    at += len;
  }
  b[18] = map;
}

// Descriptor bytes of each kind, to show that placing one kind leaves the
// others' descriptors intact wherever they move.
std::vector<std::vector<uint8_t>> KindDescriptors(const ConfigImage &img) {
  std::vector<std::vector<uint8_t>> out(3);
  const uint8_t *b = ImageBytes(img);
  for (int k = 0; k < 3; ++k) {
    const int s = KindSlot(img, static_cast<StringKind>(k));
    if (s == 0 || SlotOffset(img, s) == 0) continue;
    const size_t from = SlotOffset(img, s);
    // In a raw image the offset and length may point past the end, so the copy is cut at the
    // image's size.
    out[k].assign(b + from, b + std::min<size_t>(from + SlotLength(img, s), kImageSize));
  }
  return out;
}

// Non-empty slots lie one after the other from the string area's start.
bool IsPacked(const ConfigImage &img, int32_t oemLength, int64_t *end) {
  // Sorting by offset makes the check independent of slot numbers. Any gap or overlap fails, and
  // end is set only on success: one past the last descriptor, or the area's start if there is
  // none.
  std::vector<std::pair<int, int>> spans;
  for (int s = 1; s <= 3; ++s) {
    if (SlotOffset(img, s) != 0) spans.push_back({SlotOffset(img, s), SlotLength(img, s)});
  }
  std::sort(spans.begin(), spans.end());
  int64_t at = 106 + int64_t{oemLength};
  for (const auto &span : spans) {
    if (span.first != at) return false;
    at += span.second;
  }
  *end = at;
  return true;
}

class ImageFuzz {
 public:
  explicit ImageFuzz(Rng &rng) : rng_(rng), img_(new ConfigImage), sizes_{} {}

  // Half the rounds start well-formed, a tenth from a template, and the rest from raw bytes with
  // sizes that have nothing to do with the image.
  void Round() {
    if (rng_.Chance(50)) {
      FillWellFormed(rng_, *img_);
      ASSERT_TRUE(IsWellFormed(*img_));
      RecomputeSizes(*img_, sizes_);
    } else if (rng_.Chance(20)) {
      BuildTemplate(*img_, rng_.Below(4), 17 + rng_.Below(4), rng_.Below(2));
      RecomputeSizes(*img_, sizes_);
    } else {
      FillRaw(rng_, *img_);
      sizes_ = ImageSizes{static_cast<int32_t>(rng_.Bits()), RandomOemLength(rng_),
                          static_cast<int32_t>(rng_.Bits()), static_cast<int32_t>(rng_.Bits())};
    }
    // A failed ASSERT only leaves the function it stands in, so the loop has to look for the
    // failure itself.
    for (int step = 0; step < kStepsPerRound && !::testing::Test::HasFatalFailure(); ++step) {
      Step();
    }
  }

 private:
  // The strong promises are checked only if this held before an operation; otherwise the operation
  // just has to stay in bounds and keep its sizes consistent.
  bool Synced() const {
    return IsWellFormed(*img_) && sizes_.oemLength == img_->oemDataLength && sizes_.total == 256;
  }

  // The sum is made in 64 bits and compared modulo 2^32, because extreme OEM lengths do not fit
  // the 32-bit fields: INT32_MAX + 106 must match in its low 32 bits.
  void ExpectSizesFollowImage(const char *op) {
    const int64_t used = int64_t{106} + sizes_.oemLength + img_->string1Length +
                         img_->string2Length + img_->string3Length;
    ASSERT_EQ(static_cast<uint32_t>(sizes_.used), static_cast<uint32_t>(used)) << op;
    ASSERT_EQ(static_cast<uint32_t>(sizes_.available),
              static_cast<uint32_t>(int64_t{sizes_.total} - used))
        << op;
  }

  void Step() {
    const int op = rng_.Below(100);
    if (op < 45) {
      // Kind 3 does not exist; Place expects such a call to leave the image untouched.
      Place(static_cast<StringKind>(rng_.Chance(2) ? 3 : rng_.Below(3)), RandomText(rng_));
      // Without the recompute, the next step runs on the sizes the placement itself left, which
      // tests its own bookkeeping.
      if (rng_.Chance(80)) RecomputeSizes(*img_, sizes_);
    } else if (op < 55) {
      Refresh();
    } else if (op < 65) {
      SetOem();
    } else if (op < 70) {
      const bool synced = Synced();
      RecomputeSizes(*img_, sizes_);
      ExpectSizesFollowImage("recompute");
      if (synced) {
        ASSERT_TRUE(Synced());
      }
    } else if (op < 85) {
      // Slots from -1 to 5 cover numbers on both sides of the valid 1 to 3, and a capacity of 0 is
      // possible.
      Read(rng_.Below(7) - 1, rng_.Below(131));
    } else if (op < 90) {
      const ImageArray before = BytesOf(*img_);
      FirstValidationFault(*img_);
      ASSERT_EQ(BytesOf(*img_), before);
    } else if (op < 95) {
      const ImageArray before = BytesOf(*img_);
      // sizes_ is not told of the OEM length used here, so later steps may meet an image and sizes
      // that disagree.
      PackStringArea(*img_, RandomOemLength(rng_));
      ExpectHeaderKept(before, "pack");
    } else {
      const bool wellFormed = IsWellFormed(*img_);
      ApplySectionPreset(*img_, static_cast<unsigned>(rng_.Below(8)));
      if (wellFormed) {
        ASSERT_TRUE(IsWellFormed(*img_));
      }
    }
  }

  // Only the slot fields and the kinds' map bits may change in the header.
  void ExpectHeaderKept(const ImageArray &before, const char *op) {
    const ImageArray after = BytesOf(*img_);
    for (size_t i = 0; i < kPayloadOffset; ++i) {
      if (i >= 12 && i <= 17) continue;
      const uint8_t mask = i == 18 ? kStringMapReserved : 0xFF;
      ASSERT_EQ(after[i] & mask, before[i] & mask) << op << ": byte " << i;
    }
  }

  void Place(StringKind kind, const std::vector<uint16_t> &text) {
    // The state must be captured before the call, since what can be demanded afterwards depends on
    // it.
    const bool synced = Synced();
    const ImageArray before = BytesOf(*img_);
    const auto descriptors = KindDescriptors(*img_);
    std::unique_ptr<uint16_t[]> buffer(new uint16_t[text.size() + 1]);
    std::copy(text.begin(), text.end(), buffer.get());
    const size_t stored = PlaceStringText(*img_, sizes_, kind, buffer.get(), text.size());
    const int k = static_cast<int>(kind);
    if (k < 0 || k > 2) {
      ASSERT_EQ(BytesOf(*img_), before);
      return;
    }
    ExpectHeaderKept(before, "place");
    ExpectSizesFollowImage("place");

    // What was stored is the text's beginning, cut only where the next
    // character (or surrogate pair) would not fit.
    const size_t n = std::find(text.begin(), text.end(), 0) - text.begin();
    ASSERT_LE(stored, n);
    const int slot = KindSlot(*img_, kind);
    if (stored == 0) {
      ASSERT_EQ(slot, 0);
    } else {
      ASSERT_NE(slot, 0);
      std::vector<uint16_t> back(kMaxSlotTextUnits);
      back.resize(ReadSlotText(*img_, slot, back.data(), back.size()));
      ASSERT_EQ(back, std::vector<uint16_t>(text.begin(), text.begin() + stored));
      ASSERT_EQ(SlotLength(*img_, slot), 2 * stored + 4);
      // The string just placed must be the last one: its end equals the start of the string area
      // plus all three slot lengths, even for a raw image.
      ASSERT_EQ(int64_t{SlotOffset(*img_, slot)} + SlotLength(*img_, slot),
                int64_t{106} + sizes_.oemLength + img_->string1Length + img_->string2Length +
                    img_->string3Length);
    }
    if (!synced) return;

    ASSERT_TRUE(IsWellFormed(*img_)) << "placing kind " << k;
    int64_t end = 0;
    ASSERT_TRUE(IsPacked(*img_, sizes_.oemLength, &end));
    ASSERT_EQ(end, sizes_.used);
    // Storing nothing is also right when all three slots are taken, however much room is left, so
    // the check for a needless cut below is skipped then.
    const bool slotWasFree = SlotOffset(*img_, 1) == 0 || SlotOffset(*img_, 2) == 0 ||
                             SlotOffset(*img_, 3) == 0 || stored > 0;
    if (stored > 0 && stored < n) {
      ASSERT_FALSE(text[stored - 1] >= 0xD800 && text[stored - 1] <= 0xDBFF &&
                   text[stored] >= 0xDC00 && text[stored] <= 0xDFFF)
          << "cut splits a surrogate pair";
    }
    if (stored < n && slotWasFree) {
      // The room the text had is what the image offers without its own descriptor. With 150 bytes,
      // stopping at 73 units is right, as 74 need 152. Stopping at 72 is right only before a high
      // surrogate: one more unit would fit, but the pair would need 152.
      const int64_t room = 256 - (sizes_.used - (stored ? 2 * int64_t(stored) + 4 : 0));
      const bool pairCut = text[stored] >= 0xD800 && text[stored] <= 0xDBFF;
      ASSERT_TRUE(2 * int64_t(stored + 1) + 4 > room ||
                  (pairCut && 2 * int64_t(stored + 2) + 4 > room))
          << "stored " << stored << " of " << n << ", room " << room;
    }
    const auto after = KindDescriptors(*img_);
    for (int other = 0; other < 3; ++other) {
      if (other != k) {
        ASSERT_EQ(after[other], descriptors[other]) << "kind " << other;
      }
    }
  }

  // The dialog's refresh: each string edit is set from its slot and re-placed.
  void Refresh() {
    const bool synced = Synced();
    for (int k = 0; k < 3; ++k) {
      const StringKind kind = static_cast<StringKind>(k);
      std::vector<uint16_t> text(kMaxSlotTextUnits);
      // ReadSlotText returns the number of units read, so the text shrinks to that; an absent kind
      // should give an empty text, which Place then stores as no string.
      text.resize(ReadSlotText(*img_, KindSlot(*img_, kind), text.data(), text.size()));
      Place(kind, text);
      RecomputeSizes(*img_, sizes_);
      if (::testing::Test::HasFatalFailure()) return;
    }
    if (!synced) return;
    // Present kinds now lie in the order vendor, product, serial.
    int last = 0;
    // Each placement goes to the end, so handling the kinds in order must leave their offsets
    // rising.
    for (int k = 0; k < 3; ++k) {
      const int slot = KindSlot(*img_, static_cast<StringKind>(k));
      if (slot == 0) continue;
      ASSERT_GT(SlotOffset(*img_, slot), last);
      last = SlotOffset(*img_, slot);
    }
  }

  void SetOem() {
    const ImageArray before = BytesOf(*img_);
    // The dialog only lets the length change while no string is placed.
    const bool dialogLike = rng_.Chance(50);
    const int32_t total = rng_.Chance(80) ? 256 : static_cast<int32_t>(rng_.Bits());
    const int32_t oem = dialogLike ? 2 * rng_.Below(76) : RandomOemLength(rng_);
    // With all slots empty, no descriptor can end up in front of the new start of the string area,
    // so an even length up to 150 must keep the image well-formed.
    const bool keepsWellFormed = dialogLike && total == 256 && Synced() &&
                                 img_->string1Offset == 0 && img_->string2Offset == 0 &&
                                 img_->string3Offset == 0;
    SetOemLengthValues(*img_, sizes_, total, oem);
    ExpectSizesFollowImage("set OEM length");
    ImageArray after = BytesOf(*img_);
    // Byte 33 is the only one allowed to change. It takes the low eight bits of the length, so
    // 0x1FE is stored as 0xFE and -1 as 0xFF.
    after[33] = before[33];
    ASSERT_EQ(after, before);
    ASSERT_EQ(img_->oemDataLength, static_cast<uint8_t>(static_cast<uint32_t>(oem)));
    if (keepsWellFormed) {
      ASSERT_TRUE(Synced());
    }
  }

  void Read(int slot, int cap) {
    // The buffer has exactly cap units, so a write beyond it leaves the heap block; for 0 one unit
    // is allocated, but the reader is still told 0.
    std::unique_ptr<uint16_t[]> out(new uint16_t[cap > 0 ? cap : 1]);
    const size_t n = ReadSlotText(*img_, slot, out.get(), static_cast<size_t>(cap));
    ASSERT_LE(n, static_cast<size_t>(cap));
    ASSERT_LE(n, kMaxSlotTextUnits);
    if (SlotOffset(*img_, slot) == 0) {
      ASSERT_EQ(n, 0u);
    }
    // Text ends before its first zero unit, so none may be returned, even from raw bytes.
    for (size_t i = 0; i < n; ++i) {
      ASSERT_NE(out[i], 0);
    }
  }

  Rng &rng_;
  std::unique_ptr<ConfigImage> img_;
  ImageSizes sizes_;
};

TEST(ImageFuzzTest, RandomImagesAndEditSequences) {
  Rng rng(kSeed);
  // One generator and one image serve all rounds, so a round's content depends on every draw
  // before it and cannot be run alone.
  ImageFuzz fuzz(rng);
  for (int round = 0; round < kRounds; ++round) {
    fuzz.Round();
    ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "round " << round;
  }
}

}  // namespace
