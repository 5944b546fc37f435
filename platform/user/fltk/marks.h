// Check box and radio button marks as Windows' classic look draws them:
// a 13-pixel sunken square with a tick, a 12-pixel sunken circle with a dot.
#pragma once

namespace qvfltk {

const int kCheckMarkSize = 13;
const int kRadioMarkSize = 12;
// Where the text starts, counted from the mark's left edge.
const int kMarkTextOffset = 16;

void DrawCheckMark(int x, int y, bool checked, bool enabled);
void DrawRadioMark(int x, int y, bool checked, bool enabled);

}  // namespace qvfltk
