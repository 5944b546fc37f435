// The program's resources, from the tables the resource compiler emits.
#pragma once

#include <windows.h>

#include <string>

#include "resource_table.h"

namespace qvu {

// The dialog template with this id, searching tables in registration order.
const QvDialogTemplate *FindDialogTemplate(int id);

// The value the program's headers #define for `name` (an IDC_... control
// name), from the tables in registration order. False when none does.
bool FindResourceName(const std::string &name, int *value);

// The icon an icon static names with its text ("#107" or a bare number).
HICON IconFromText(HINSTANCE instance, const char *text);

}  // namespace qvu
