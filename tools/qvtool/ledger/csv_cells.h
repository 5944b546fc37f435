// One CSV cell as the station log and the export write it, and back.
#pragma once

#include <string>

// text as one CSV field: quoted when it holds ',', '"', CR or LF, with '"'
// doubled. A value a spreadsheet would take for a formula (it starts with
// '=', '+', '-', '@', tab or CR) is given a leading '\'', as is one that
// already starts with quotes before such a character, so that CsvCellValue
// can tell the two apart.
std::string CsvField(const std::string &text);

// A field as read (unquoted) back to the value CsvField was given: the one
// leading '\'' it added taken off.
std::string CsvCellValue(const std::string &field);
