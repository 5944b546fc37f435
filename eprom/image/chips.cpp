/*
 * Looks up a chip's board and product identity by number in one constant table; 19 finds the
 * QV6260 row, 21 finds none.
 */
#include "chips.h"

const ChipRow kChips[] = {
    {17, "QV6150", TemplateCamera, 0x6150, "USB 6150 Camera", "USB 6151 Camera"},
    {18, "QV6250", TemplateVideo, 0x6250, "USB 6250 Video", "USB 6251 Video"},
    {19, "QV6260", TemplateVideo, 0x6260, "USB 6260 Video", "USB 6261 Video"},
    {20, "QV6270", TemplateVideo, 0x6270, "USB 6270 Video", "USB 6271 Video"},
};
// Adding a row without raising kChipCount stops the build here.
static_assert(sizeof(kChips) / sizeof(kChips[0]) == kChipCount, "kChipCount counts kChips");

const ChipRow *FindChip(int number) {
  for (const ChipRow &row : kChips) {
    if (row.number == number) return &row;
  }
  return nullptr;
}
