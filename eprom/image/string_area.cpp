#include "string_area.h"

#include <cstring>

namespace {

constexpr int64_t kEnd = static_cast<int64_t>(kImageSize);

// Reduces an exact value to 32-bit two's complement without relying on an
// out-of-range conversion.
int32_t Wrap32(int64_t v) {
  const uint32_t u = static_cast<uint32_t>(v);  // modulo 2^32 by definition
  return u <= 0x7FFFFFFFu ? static_cast<int32_t>(u)
                          : static_cast<int32_t>(static_cast<int64_t>(u) - 0x100000000LL);
}

int64_t SlotLengthSum(const ConfigImage &img) {
  return int64_t{img.string1Length} + img.string2Length + img.string3Length;
}

int64_t AreaStart(int32_t oemLength) {
  return static_cast<int64_t>(kPayloadOffset) + oemLength;
}

void UpdateUsed(const ConfigImage &img, ImageSizes &sizes) {
  const int64_t used = AreaStart(sizes.oemLength) + SlotLengthSum(img);
  sizes.used = Wrap32(used);
  sizes.available = Wrap32(int64_t{sizes.total} - used);
}

// Drops every kind that refers to slot; bits 6 and 7 stay.
void UnmapSlot(ConfigImage &img, int slot) {
  for (int k = 0; k < kStringKindCount; ++k) {
    if (((img.stringMap >> (2 * k)) & 3) == slot) {
      img.stringMap = static_cast<uint8_t>(img.stringMap & ~(3u << (2 * k)));
    }
  }
}

int FirstEmptySlot(const ConfigImage &img) {
  for (int s = 1; s <= kStringSlotCount; ++s) {
    if (SlotOffset(img, s) == 0) return s;
  }
  return 0;
}

bool IsHighSurrogate(uint16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(uint16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

bool IsKind(StringKind kind) {
  return static_cast<int>(kind) >= 0 && static_cast<int>(kind) < kStringKindCount;
}

}  // namespace

int KindSlot(const ConfigImage &img, StringKind kind) {
  if (!IsKind(kind)) return 0;
  return (img.stringMap >> (2 * kind)) & 3;
}

void SetOemLengthValues(ConfigImage &img, ImageSizes &sizes, int32_t total, int32_t oemLength) {
  sizes.total = total;
  sizes.oemLength = oemLength;
  UpdateUsed(img, sizes);
  img.oemDataLength = static_cast<uint8_t>(static_cast<uint32_t>(oemLength));
}

int32_t EvenOemLength(uint32_t typed) {
  return Wrap32(int64_t{typed} + (typed & 1u));
}

bool RecomputeSizes(ConfigImage &img, ImageSizes &sizes) {
  const bool odd = (img.oemDataLength & 1) != 0;
  SetOemLengthValues(img, sizes, kSizesTotal, EvenOemLength(img.oemDataLength));
  return odd;
}

bool PackStringArea(ConfigImage &img, int32_t oemLength) {
  int order[kStringSlotCount];
  int count = 0;
  for (int s = 1; s <= kStringSlotCount; ++s) {
    if (SlotOffset(img, s) == 0) {
      SetSlot(img, s, 0, 0);  // a stray length would count as used room
      continue;
    }
    // Insertion by offset; a later slot goes behind an equal offset.
    int i = count++;
    while (i > 0 && SlotOffset(img, order[i - 1]) > SlotOffset(img, s)) {
      order[i] = order[i - 1];
      --i;
    }
    order[i] = s;
  }
  if (count == 0) return true;
  if (oemLength < 0) return false;

  // Every destination must lie in the image before anything moves, so a pack
  // either happens whole or not at all.
  const int64_t start = AreaStart(oemLength);
  int64_t end = start;
  for (int i = 0; i < count; ++i) {
    if (end > kEnd - 1) return false;  // not even an offset byte's worth left
    end += SlotLength(img, order[i]);
  }
  if (end > kEnd) return false;

  // Gather through a copy of the destination range: sources and destinations
  // may overlap in any direction in an image that was not packed.
  uint8_t *bytes = ImageBytes(img);
  uint8_t packed[kImageSize];
  const size_t base = static_cast<size_t>(start);
  const size_t span = static_cast<size_t>(end - start);
  std::memcpy(packed, bytes + base, span);
  size_t at = 0;
  uint8_t newOffset[kStringSlotCount];
  for (int i = 0; i < count; ++i) {
    const int s = order[i];
    const size_t from = SlotOffset(img, s);
    const size_t length = SlotLength(img, s);
    const size_t avail = kImageSize - from;
    std::memcpy(packed + at, bytes + from, length < avail ? length : avail);
    newOffset[i] = static_cast<uint8_t>(base + at);
    at += length;
  }
  std::memcpy(bytes + base, packed, span);
  for (int i = 0; i < count; ++i) SetSlot(img, order[i], newOffset[i], SlotLength(img, order[i]));
  return true;
}

size_t PlaceStringText(ConfigImage &img, ImageSizes &sizes, StringKind kind, const uint16_t *text,
                       size_t n) {
  if (!IsKind(kind)) return 0;
  const unsigned shift = 2u * static_cast<unsigned>(kind);
  const int old = KindSlot(img, kind);
  img.stringMap = static_cast<uint8_t>(img.stringMap & ~(3u << shift));
  if (old != 0) {
    SetSlot(img, old, 0, 0);
    UnmapSlot(img, old);
  }
  PackStringArea(img, sizes.oemLength);

  if (text == nullptr) n = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == 0) {
      n = i;
      break;
    }
  }

  size_t stored = 0;
  const int slot = FirstEmptySlot(img);
  const int64_t at = AreaStart(sizes.oemLength) + SlotLengthSum(img);
  // oemLength >= 0 keeps the descriptor in the payload area; a failed pack
  // always leaves at + 4 beyond the end.
  if (n > 0 && slot != 0 && sizes.oemLength >= 0 && at + 4 <= kEnd) {
    const size_t fit = static_cast<size_t>((kEnd - at - 4) / 2);
    size_t m = n < fit ? n : fit;
    // Only a pair is kept whole; a lone high surrogate is a unit like any.
    if (m < n && m > 0 && IsHighSurrogate(text[m - 1]) && IsLowSurrogate(text[m])) --m;
    if (m > 0) {
      uint8_t *d = ImageBytes(img) + at;
      const uint8_t length = static_cast<uint8_t>(2 * m + 4);
      d[0] = length;
      d[1] = kStringDescriptorType;
      for (size_t i = 0; i < m; ++i) SetLe16(d + 2 + 2 * i, text[i]);
      SetLe16(d + 2 + 2 * m, 0);
      SetSlot(img, slot, static_cast<uint8_t>(at), length);
      UnmapSlot(img, slot);  // an empty slot still named by another kind
      img.stringMap = static_cast<uint8_t>(img.stringMap | (slot << shift));
      stored = m;
    }
  }
  UpdateUsed(img, sizes);
  return stored;
}

size_t ReadSlotText(const ConfigImage &img, int slot, uint16_t *out, size_t cap) {
  const size_t offset = SlotOffset(img, slot);
  if (offset == 0 || out == nullptr) return 0;
  const uint8_t *bytes = ImageBytes(img);
  size_t count = 0;
  for (size_t at = offset + 2; at + 1 < kImageSize && count < cap; at += 2) {
    const uint16_t unit = GetLe16(bytes + at);
    if (unit == 0) break;
    out[count++] = unit;
  }
  return count;
}
