// The dialog's own tables: which button builds which template and which edit
// holds which string. With the bound edits (edit_fields.h) and the section
// boxes (dialog_refresh.h) they name every control the handlers act on; a
// self-check holds them against the compiled dialog template.
#pragma once

#include <cstddef>

#include "string_area.h"

// Board kind and chip number behind a default button; never a variant.
struct DefaultButton {
  int id;
  int kind;
  int chip;
};
extern const DefaultButton kDefaultButtons[];
constexpr size_t kDefaultButtonCount = 3;

struct StringEdit {
  int id;
  StringKind kind;
};
extern const StringEdit kStringEdits[];  // one per StringKind, in kind order
