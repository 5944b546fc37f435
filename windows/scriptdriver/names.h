// Control names from the program's resource.h: `click IDC_WRITE_EPROM`
// works wherever a script takes a control id. The table sits beside the
// program as PROGRAM.names, one "NAME NUMBER" a line (build-windows.sh
// writes it from the #define lines of resource.h).
#pragma once

#include <map>
#include <string>

using ControlNames = std::map<std::string, std::string>;

// An absent or unreadable file gives no names.
ControlNames ReadControlNames(const std::string &path);

// The line with each control id word that is a known name replaced by its
// number; the rest (texts, comments) as it was.
std::string ResolveControlNames(const std::string &line, const ControlNames &names);
