// The dialog control statements and what each one means: its window class
// and its default style (every one also gets WS_CHILD | WS_VISIBLE).
//
// An explicit style does not always add to the default: for some statements
// it starts from a smaller base (LTEXT loses WS_GROUP, the radio buttons and
// three-state boxes lose WS_TABSTOP, COMBOBOX loses CBS_SIMPLE | WS_TABSTOP).
// That is what windres writes, and windres compiles the same scripts for
// the Windows build, so both builds get the same templates; the windres
// comparison test holds us to it.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum class RcControlForm {
  Text,     // KEYWORD "text", id, x, y, cx, cy [, style [, exstyle [, helpid]]]
  NoText,   // KEYWORD id, x, y, cx, cy [, style [, exstyle [, helpid]]]
  Icon,     // ICON icon, id, x, y [, cx, cy [, style [, exstyle [, helpid]]]]; cx and cy
            // are ignored (0), as windres does: an SS_ICON static sizes itself
  Generic,  // CONTROL "text", id, "class", style, x, y, cx, cy [, exstyle [, helpid]]
};

struct RcControlKind {
  const char *keyword;
  RcControlForm form;
  const char *className;  // null for CONTROL, which names its class
  uint32_t defaultStyle;  // without a style argument; WS_CHILD | WS_VISIBLE not included
  uint32_t explicitBase;  // what a style argument is applied to, likewise
};

extern const RcControlKind kRcControlKinds[];
extern const size_t kRcControlKindCount;

const RcControlKind *FindRcControlKind(const char *keyword);

// The class a CONTROL statement names by number (0x80 = "BUTTON" ...), or null.
const char *RcClassForNumber(uint32_t n);
