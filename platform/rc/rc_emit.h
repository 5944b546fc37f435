// Writes a compiled script as C++: the tables of resource_table.h, a
// QvResourceTable named `symbol` (extern, so tests and programs can name
// it), and a static object that registers it with QvRegisterResources()
// before main().
#pragma once

#include <string>

#include "rc_model.h"

std::string EmitRcCpp(const RcScript &script, const std::string &sourceName,
                      const std::string &symbol);

// "qv_resources_" and the file's stem with every character that cannot be
// in an identifier replaced by '_': "dir/qvBurn.rc" -> "qv_resources_qvBurn".
std::string RcDefaultSymbol(const std::string &path);

// A C++ string literal holding `bytes` exactly.
std::string RcCppLiteral(const std::string &bytes);
