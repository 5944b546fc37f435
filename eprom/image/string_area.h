// The string descriptor area of the image and the size bookkeeping beside it.
//
// The vendor, product and serial-number strings are USB string descriptors
// (length L = 2n + 4, type 0x03, n UTF-16LE characters, a zero character) kept
// packed from the end of the OEM reserved data (106 + OEM length). Each kind
// refers to one of three slots through two bits of stringMap; a slot records
// its descriptor's offset and length.
//
// These are the dialog-free operations; the dialog converts between its ANSI
// text and UTF-16 and shows the sizes. Every operation stays inside the 256
// bytes of the image whatever the image or the sizes hold: offsets near the
// end, missing terminators, lengths past the end, overfull images and OEM
// lengths outside 0..150 only ever lead to less being moved or stored, never
// to an access outside the image. Bytes outside the payload area other than
// the slot fields, stringMap (bits 0..5) and, for SetOemLengthValues,
// oemDataLength are never written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config_image.h"

enum StringKind {
  StringVendor = 0,   // stringMap bits 0-1
  StringProduct = 1,  // bits 2-3
  StringSerial = 2,   // bits 4-5
};
constexpr int kStringKindCount = 3;

// Kept beside the one image. All four are 0 until an image is first shown.
//   total      EEPROM size assumed (the dialog always uses 256)
//   oemLength  the OEM reserved length last set (oemDataLength holds its low 8 bits)
//   used       106 + oemLength + the three slot lengths: where the next descriptor goes
//   available  total - used; negative when the image is overfull
// used and available are computed exactly in 64 bits and then reduced to 32-bit
// two's complement (as the dialog's "%x" shows them), so every 32-bit oemLength
// and total gives a defined result: oemLength 0x7fffffff gives used 0x80000069
// (negative as int32_t).
struct ImageSizes {
  int32_t total;
  int32_t oemLength;
  int32_t used;
  int32_t available;
};

constexpr int32_t kSizesTotal = 256;
// No slot text read from an image is longer (a slot at offset 1 up to byte 255).
constexpr size_t kMaxSlotTextUnits = 126;

// The slot (1..3) that stringMap gives for kind, or 0 when the kind has none.
int KindSlot(const ConfigImage &img, StringKind kind);

// SetOemLength without the dialog: stores total and oemLength in sizes,
// recomputes used and available from them and the three slot lengths, and puts
// the low 8 bits of oemLength into oemDataLength. Moves no string.
void SetOemLengthValues(ConfigImage &img, ImageSizes &sizes, int32_t total, int32_t oemLength);

// The OEM reserved length for a typed value: an odd value is raised by 1 (the
// dialog warns about it), in 32 bits, so 0xffffffff becomes 0. The result is
// the 32-bit value as int32_t.
int32_t EvenOemLength(uint32_t typed);

// What showing the OEM reserved length does through the edit's notification:
// SetOemLengthValues(img, sizes, 256, EvenOemLength(img.oemDataLength)). Returns
// true when oemDataLength was odd (the dialog shows its parity warning then).
bool RecomputeSizes(ConfigImage &img, ImageSizes &sizes);

// Packs the descriptors of every non-empty slot (offset not 0) one after the
// other from 106 + oemLength, in the order of their offsets (equal offsets:
// lower slot number first); an empty slot's length is set to 0, as nothing
// lies there. A descriptor moves as the L bytes its slot records
// (cut at byte 255), so a descriptor whose text runs past L cannot carry its
// neighbour's bytes along. Lengths and slot numbers stay. When oemLength is
// negative or the packed descriptors would not end by byte 256, no descriptor
// moves and false is returned; true otherwise.
bool PackStringArea(ConfigImage &img, int32_t oemLength);

// PlaceString without the dialog (everything up to showing the OEM length):
//  1. takes kind out of stringMap and empties its slot (any other kind that
//     referred to the same slot loses it too, since its descriptor is gone);
//  2. packs the area from 106 + sizes.oemLength (PackStringArea; unlike a pack
//     only after a removal, this also keeps a new descriptor from landing on an
//     old one in an image that was not packed);
//  3. with text[0..n) as the new text (ending early at a zero unit), writes
//     its descriptor at used into the first empty slot and records that slot
//     for kind. n = 0 just removes the string.
// When the descriptor does not fit by byte 256 the text is cut to the
// characters that fit, and a cut never splits a surrogate pair; when
// no character fits (no string area, oemLength outside 0..150, overfull image)
// or no slot is free, the kind is left without a string. sizes.used and
// sizes.available are then recomputed from sizes.oemLength and the slots, so
// they describe what was stored; total and oemLength are kept. Returns the
// number of UTF-16 units stored (0: the kind has no string). A kind outside
// 0..2 changes nothing.
size_t PlaceStringText(ConfigImage &img, ImageSizes &sizes, StringKind kind, const uint16_t *text,
                       size_t n);

// The text of slot 1..3: the UTF-16 units from offset + 2 up to the zero
// character, never past byte 255, at most cap of them copied to out. The
// length byte does not bound the read. A slot number outside 1..3 or a slot
// with offset 0 gives 0 units. Returns the number of units written.
size_t ReadSlotText(const ConfigImage &img, int slot, uint16_t *out, size_t cap);
