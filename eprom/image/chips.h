// The chips the programmer supports, as one table: the number the driver
// reports for each (PROP_CHIP_ID), its name, the board it sits on when the
// configuration word cannot be read, and the product identity its templates
// carry. Templates, detection and the dialog all read this table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "templates.h"

struct ChipRow {
  int number;                // as PROP_CHIP_ID reports it
  const char *name;          // "QV6150"
  TemplateKind board;        // the board when the configuration word is unreadable
  uint16_t productId;        // the variant board's ID is one more
  const char *productName;   // the template's product string
  const char *variantName;   // the same for the variant board
};

extern const ChipRow kChips[];
constexpr size_t kChipCount = 4;

constexpr int kCameraChip = 17;        // the identity of every camera board
constexpr int kDefaultVideoChip = 18;  // the identity of a video board on any other chip

// The row of a supported chip number, or nullptr.
const ChipRow *FindChip(int number);
