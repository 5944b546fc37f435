// Fresh images for the three board kinds, and the presets applied when a device
// section of the board is switched on or off. Neither talks to the device,
// validates or touches the size bookkeeping (string_area.h): callers recompute
// the sizes afterwards.
#pragma once

#include <cstdint>

#include "config_image.h"

enum TemplateKind {
  TemplateCamera = 0,  // sensor
  TemplateVideo = 1,   // video decoder; also every unknown kind
  TemplateCombo = 2,   // sensor and video decoder
};

// Numbered as the bits of boardDevices: section s is bit 1 << s.
enum BoardSection {
  SectionSensor = 0,
  SectionVideoDecoder = 1,
  SectionTvTuner = 2,
  SectionAudioDecoder = 3,
  SectionOem = 4,
};
constexpr unsigned kBoardSectionCount = 5;

// The boardDevices bit of a section; 0 for a number that is no section.
inline uint8_t SectionBit(unsigned section) {
  return section < kBoardSectionCount ? static_cast<uint8_t>(1u << section) : 0;
}

// Writes all 256 bytes. kind picks the board (any value other than camera and
// combo builds the video board); chip (the chip's identification number: 19 is
// the QV6260, 20 the QV6270, anything else the QV6250) and variant (non-zero
// for the variant board) pick the product ID and the product string, which goes
// into slot 1 at byte 106. A camera board ignores chip.
void BuildTemplate(ConfigImage &img, int kind, int chip, int variant);

// The board a chip's configuration word describes, as the programmer picks
// its template: no video bit (0x10) a camera, video with the sensor bit
// (0x08) a combo board, else a video board; bit 0x40 marks the variant.
struct BoardChoice {
  int kind;
  int variant;
};
BoardChoice BoardForConfig(uint32_t config);

// Sets the fields that belong to one section to their preset values; flag bits
// are only ever set, never cleared. boardDevices is left to the caller. A
// section number above 4 (and the audio decoder, which has no preset) changes
// nothing.
void ApplySectionPreset(ConfigImage &img, unsigned section);
