// The image layer under a random sequence of the programmer dialog's
// operations. Input: up to 256 bytes of image (what an EEPROM read may bring;
// short inputs are padded with zeros), then operations, each an op byte and
// its arguments. The image is a heap block of exactly 256 bytes and every
// text a block of exactly its length, so the sanitizers catch any access
// outside them; after each step the invariants below are checked.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "config_image.h"
#include "fuzz_check.h"
#include "hex_text.h"
#include "image_test_util.h"
#include "selection_tables.h"
#include "string_area.h"
#include "templates.h"
#include "validation.h"

namespace {

// The fields behind the dialog's hexadecimal edits: offset and width.
struct Field {
  uint8_t offset;
  uint8_t width;
};
const Field kFields[] = {
    {4, 2},  {6, 2},  {24, 1}, {25, 1}, {26, 1}, {27, 1}, {28, 1}, {29, 1}, {30, 1}, {31, 1},
    {50, 1}, {51, 1}, {52, 1}, {53, 1}, {54, 1}, {55, 1}, {56, 1}, {57, 1}, {58, 1}, {59, 1},
    {60, 1}, {67, 1}, {68, 1}, {69, 1}, {70, 1}, {71, 1}, {72, 1}, {73, 1}, {74, 1}, {75, 1},
};
constexpr size_t kFieldCount = sizeof kFields / sizeof kFields[0];

// The bits behind the dialog's check boxes: byte and mask.
struct Flag {
  uint8_t offset;
  uint8_t mask;
};
const Flag kFlags[] = {
    {8, 0x03}, {8, 0x04},  {8, 0x08},  {11, 0x01}, {11, 0x02}, {11, 0x04}, {11, 0x08},
    {20, 0x01}, {20, 0x02}, {20, 0x04}, {20, 0x08}, {20, 0x10}, {20, 0x20}, {20, 0x40},
    {20, 0x80}, {32, 0x01}, {32, 0x02}, {32, 0x04}, {32, 0x08}, {32, 0x10},
};
constexpr size_t kFlagCount = sizeof kFlags / sizeof kFlags[0];

// OEM lengths worth more than a random 32-bit value: the edges of the area.
const int32_t kOemLengths[] = {0, 2, 10, 22, 148, 150, 152, 254, 256, -2, INT32_MAX, INT32_MIN};
constexpr size_t kOemLengthCount = sizeof kOemLengths / sizeof kOemLengths[0];

// Which bytes a preset may change, per section (others: none).
bool PresetMayChange(unsigned section, size_t at) {
  switch (section) {
    case SectionSensor:
      return at == 55 || at == 60 || at == 20;
    case SectionVideoDecoder:
      return at == 11 || at == 20 || (at >= 56 && at <= 59);
    case SectionTvTuner:
      return at == 10 || at == 20;
    case SectionOem:
      return at == 24 || at == 28;
    default:
      return false;
  }
}

bool IsHigh(uint16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(uint16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

int32_t Wrap32(int64_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return u <= 0x7FFFFFFFu ? static_cast<int32_t>(u)
                          : static_cast<int32_t>(static_cast<int64_t>(u) - 0x100000000LL);
}

int64_t LengthSum(const uint8_t *b) {
  return int64_t{b[13]} + b[15] + b[17];
}

// QV_FUZZ_TRACE=1 lists the operations of a failing input.
const bool g_trace = getenv("QV_FUZZ_TRACE") != nullptr;

struct State {
  ConfigImage *img;
  ImageSizes sizes{};
  bool sizesFresh = false;  // sizes were last set by the string area from this image
};

// The sizes describe what is stored: used and available follow the slots.
void CheckSizes(const State &s) {
  if (!s.sizesFresh) return;
  const int64_t used = 106 + int64_t{s.sizes.oemLength} + LengthSum(ImageBytes(*s.img));
  FUZZ_CHECK(s.sizes.used == Wrap32(used), "used follows the slots");
  FUZZ_CHECK(s.sizes.available == Wrap32(int64_t{s.sizes.total} - used), "available = total - used");
}

// The image the dialog keeps: well-formed, with oemDataLength as last set.
bool Tracked(const State &s) {
  return s.sizesFresh && s.sizes.oemLength == s.img->oemDataLength && IsWellFormed(*s.img);
}

// Descriptors packed without gaps from 106 + OEM length.
void CheckPacked(const ConfigImage &img, int32_t oemLength) {
  int64_t end = 106 + int64_t{oemLength};
  for (int n = 0; n < 3; ++n) {
    int next = 0;
    for (int slot = 1; slot <= 3; ++slot) {
      if (SlotOffset(img, slot) == end && SlotLength(img, slot) != 0) next = slot;
    }
    if (next == 0) break;
    end += SlotLength(img, next);
  }
  FUZZ_CHECK(end == 106 + int64_t{oemLength} + LengthSum(ImageBytes(img)), "strings packed");
}

std::vector<uint16_t> ReadText(FuzzInput &in) {
  size_t n = in.Byte();
  if (n > 200) n = in.Byte() % 8;  // mostly short texts, sometimes very long ones
  std::vector<uint16_t> text;
  for (size_t i = 0; i < n && !in.Empty(); ++i) {
    const uint8_t kind = in.Byte();
    if (kind < 0xC0) {
      text.push_back(static_cast<uint16_t>(' ' + kind % 95));
    } else if (kind < 0xF0) {
      text.push_back(in.U16());
    } else {
      text.push_back(static_cast<uint16_t>(0xD800 + in.Byte()));
    }
  }
  return text;
}

void PlaceText(State &s, StringKind kind, const std::vector<uint16_t> &text) {
  const bool tracked = Tracked(s);
  uint8_t before[kImageSize];
  memcpy(before, s.img, kImageSize);
  // The text in a block of exactly its size: a read past it is caught.
  std::unique_ptr<uint16_t[]> block(new uint16_t[text.size() ? text.size() : 1]);
  for (size_t i = 0; i < text.size(); ++i) block[i] = text[i];
  const size_t stored = PlaceStringText(*s.img, s.sizes, kind, block.get(), text.size());
  const uint8_t *b = ImageBytes(*s.img);
  const int kindNumber = static_cast<int>(kind);
  if (kindNumber >= 0 && kindNumber <= 2) s.sizesFresh = true;  // else nothing is touched

  for (size_t at = 0; at < kPayloadOffset; ++at) {
    const bool mine = (at >= 12 && at <= 17) || at == 18;
    if (!mine) FUZZ_CHECK(b[at] == before[at], "no header byte outside the slots and map");
  }
  FUZZ_CHECK((b[18] & 0xC0) == (before[18] & 0xC0), "stringMap bits 6 and 7 kept");

  size_t n = 0;
  while (n < text.size() && text[n] != 0) ++n;
  FUZZ_CHECK(stored <= n, "never more than the text");
  if (kindNumber < 0 || kindNumber > 2) {
    FUZZ_CHECK(memcmp(b, before, kImageSize) == 0, "an unknown kind changes nothing");
    return;
  }
  const int slot = KindSlot(*s.img, kind);
  if (stored == 0) {
    FUZZ_CHECK(slot == 0, "no string, no slot");
  } else {
    FUZZ_CHECK(slot != 0, "a stored string has a slot");
    const size_t off = SlotOffset(*s.img, slot), len = SlotLength(*s.img, slot);
    FUZZ_CHECK(len == 2 * stored + 4 && off + len <= kImageSize, "slot describes the descriptor");
    FUZZ_CHECK(off >= kPayloadOffset, "descriptor in the payload area");
    FUZZ_CHECK(b[off] == len && b[off + 1] == 0x03, "descriptor header");
    FUZZ_CHECK(GetLe16(b + off + len - 2) == 0, "descriptor terminator");
    uint16_t back[kMaxSlotTextUnits];
    const size_t got = ReadSlotText(*s.img, slot, back, kMaxSlotTextUnits);
    FUZZ_CHECK(got == stored, "the slot reads back the stored length");
    for (size_t i = 0; i < got; ++i) FUZZ_CHECK(back[i] == text[i], "the slot reads back the text");
    if (stored > 0 && stored < n) {
      FUZZ_CHECK(!(IsHigh(text[stored - 1]) && IsLow(text[stored])), "a cut never splits a pair");
    }
  }
  for (int k = 0; k < 3; ++k) {
    const int other = KindSlot(*s.img, static_cast<StringKind>(k));
    if (k != kindNumber && other != 0) FUZZ_CHECK(other != slot, "one slot per kind");
  }
  if (tracked) {
    FUZZ_CHECK(IsWellFormed(*s.img), "a well-formed image stays well-formed");
    CheckPacked(*s.img, s.sizes.oemLength);
    const int64_t start = 106 + int64_t{s.sizes.oemLength};
    const int64_t others = LengthSum(b) - (stored ? 2 * stored + 4 : 0);
    const int64_t room = 256 - start - others - 4;
    const size_t fit = room < 0 ? 0 : static_cast<size_t>(room / 2);
    const size_t fitCut = fit > 0 && fit < n && IsHigh(text[fit - 1]) && IsLow(text[fit]) ? fit - 1 : fit;
    // Short of room or of a free slot (a slot no kind names still holds its
    // descriptor), nothing else keeps a text out.
    const bool slotFree = SlotOffset(*s.img, 1) == 0 || SlotOffset(*s.img, 2) == 0 ||
                          SlotOffset(*s.img, 3) == 0;
    const size_t expected = n < fit ? n : fitCut;
    FUZZ_CHECK(stored == expected || (stored == 0 && !slotFree),
               "as much of the text as fits is stored");
  }
}

void Step(State &s, FuzzInput &in) {
  ConfigImage &img = *s.img;
  uint8_t *b = ImageBytes(img);
  uint8_t before[kImageSize];
  memcpy(before, b, kImageSize);
  const bool tracked = Tracked(s);
  bool keepsShape = true;  // the step leaves the slots, the map and the OEM length alone

  const int op = in.Byte() % 14;
  if (g_trace) {
    fprintf(stderr, "op %d: used %d oem %d slots %d/%d %d/%d %d/%d map %02x\n", op, s.sizes.used,
            s.sizes.oemLength, b[12], b[13], b[14], b[15], b[16], b[17], b[18]);
  }
  switch (op) {
    case 0: {  // a typed value in a hexadecimal edit, cut to the field
      const Field &f = kFields[in.Pick(kFieldCount)];
      const uint32_t v = in.U32();
      if (f.width == 2) SetLe16(b + f.offset, static_cast<uint16_t>(v)); else b[f.offset] = v & 0xFF;
      for (size_t at = 0; at < kImageSize; ++at)
        if (at != f.offset && at != f.offset + f.width - 1u)
          FUZZ_CHECK(b[at] == before[at], "an edit writes its own field only");
      break;
    }
    case 1: {  // the same, through the text of the edit
      const Field &f = kFields[in.Pick(kFieldCount)];
      char text[24];
      const size_t n = in.Take(reinterpret_cast<uint8_t *>(text), in.Byte() % 20);
      text[n] = '\0';
      const uint32_t v = ParseHexText(text);
      if (f.width == 2) SetLe16(b + f.offset, static_cast<uint16_t>(v)); else b[f.offset] = v & 0xFF;
      break;
    }
    case 2: {  // a check box
      const Flag &f = kFlags[in.Pick(kFlagCount)];
      b[f.offset] ^= f.mask;
      break;
    }
    case 3: {  // a section box: its preset, then its bit
      const unsigned section = in.Byte();
      ApplySectionPreset(img, section);
      for (size_t at = 0; at < kImageSize; ++at) {
        if (!PresetMayChange(section, at)) FUZZ_CHECK(b[at] == before[at], "a preset keeps to its fields");
      }
      FUZZ_CHECK((GetDriverFlags(img) & GetLe32(before + 20)) == GetLe32(before + 20),
                 "a preset never clears a driver flag");
      FUZZ_CHECK((b[11] & before[11]) == before[11], "a preset never clears an input flag");
      b[32] ^= SectionBit(section);
      break;
    }
    case 4: {  // a default button: template, then the sizes through edit 1220
      const int kind = static_cast<int8_t>(in.Byte());
      const int chip = in.Byte();
      const int variant = in.Byte() & 0x41;
      BuildTemplate(img, kind, chip, variant);
      FUZZ_CHECK(FirstValidationFault(img) == nullptr, "a template passes validation");
      FUZZ_CHECK(IsWellFormed(img), "a template is well-formed");
      FUZZ_CHECK(!RecomputeSizes(img, s.sizes), "a template's OEM length is even");
      s.sizesFresh = true;
      keepsShape = false;
      break;
    }
    case 5: {  // typing into a string edit
      const StringKind kind = static_cast<StringKind>(in.Byte() % 4);
      PlaceText(s, kind, ReadText(in));
      keepsShape = false;
      break;
    }
    case 6: {  // edit 1220 (enabled only while no string is placed) or any length
      const bool dialog = in.Byte() & 1;
      if (dialog && LengthSum(b) != 0) break;
      const uint32_t typed = in.Byte() & 0x80 ? static_cast<uint32_t>(kOemLengths[in.Pick(kOemLengthCount)])
                                               : in.U32();
      const int32_t total = dialog ? kSizesTotal : static_cast<int32_t>(in.U32());
      SetOemLengthValues(img, s.sizes, total, dialog ? EvenOemLength(typed) : static_cast<int32_t>(typed));
      for (size_t at = 0; at < kImageSize; ++at)
        if (at != 33) FUZZ_CHECK(b[at] == before[at], "setting the OEM length moves nothing");
      FUZZ_CHECK(s.sizes.total == total, "total kept");
      s.sizesFresh = true;
      keepsShape = false;
      break;
    }
    case 7:  // showing the OEM length (after a read, a template, a string)
      RecomputeSizes(img, s.sizes);
      s.sizesFresh = true;
      keepsShape = false;
      break;
    case 8: {  // validation
      const char *fault = FirstValidationFault(img);
      if (fault == nullptr) {
        FUZZ_CHECK(HasSignature(img) && 106 + LengthSum(b) + b[33] <= 256 && b[33] % 2 == 0,
                   "a passing image has its signature and fits");
      }
      break;
    }
    case 9: {  // showing a slot in an edit
      const int slot = static_cast<int>(in.Byte() % 6) - 1;
      const size_t cap = in.Byte() % 140;
      std::unique_ptr<uint16_t[]> out(new uint16_t[cap ? cap : 1]);
      const size_t n = ReadSlotText(img, slot, out.get(), cap);
      FUZZ_CHECK(n <= cap && n <= kMaxSlotTextUnits, "a slot's text fits its buffer");
      for (size_t i = 0; i < n; ++i) FUZZ_CHECK(out[i] != 0, "the text stops at the zero character");
      break;
    }
    case 10: {  // packing on its own
      const int32_t oem = in.Byte() & 1 ? s.sizes.oemLength : kOemLengths[in.Pick(kOemLengthCount)];
      if (PackStringArea(img, oem) && oem >= 0) CheckPacked(img, oem);
      for (size_t at = 0; at < kPayloadOffset; ++at)
        if (at < 12 || at > 17) FUZZ_CHECK(b[at] == before[at], "packing touches only the slots");
      if (LengthSum(b) != LengthSum(before)) s.sizesFresh = false;
      keepsShape = false;
      break;
    }
    case 11: {  // the USB audio combo box
      StoreUsbAudioRow(img, in.Byte() % 5);
      FUZZ_CHECK((GetUsbFlags(img) & ~0x30u) == (GetLe16(before + 8) & ~0x30u),
                 "USB audio keeps the other usbFlags bits");
      break;
    }
    case 12: {  // a byte as a partly failed read may leave it
      const uint8_t at = in.Byte();
      b[at] = in.Byte();
      if (at == 13 || at == 15 || at == 17) s.sizesFresh = false;
      keepsShape = false;
      break;
    }
    case 13: {  // a refresh re-places the three strings, vendor first
      for (int k = 0; k < 3; ++k) {
        const StringKind kind = static_cast<StringKind>(k);
        uint16_t units[kMaxSlotTextUnits];
        const size_t n = ReadSlotText(img, KindSlot(img, kind), units, kMaxSlotTextUnits);
        PlaceText(s, kind, std::vector<uint16_t>(units, units + n));
      }
      keepsShape = false;
      break;
    }
  }
  CheckSizes(s);
  if (keepsShape) {
    FUZZ_CHECK(memcmp(b + 12, before + 12, 7) == 0 && b[33] == before[33],
               "only the string area's operations touch the slots");
    if (tracked) FUZZ_CHECK(IsWellFormed(img), "an edit keeps the image well-formed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::unique_ptr<ConfigImage> img(new ConfigImage);
  const size_t head = size < kImageSize ? size : kImageSize;
  memset(img.get(), 0, kImageSize);
  memcpy(img.get(), data, head);
  State s;
  s.img = img.get();
  FuzzInput in(data + head, size - head);
  // The dialog shows every image it gets first: the sizes come from it.
  RecomputeSizes(*s.img, s.sizes);
  s.sizesFresh = true;
  for (int steps = 0; !in.Empty() && steps < 64; ++steps) Step(s, in);
  return 0;
}
