#include "csv_cells.h"

#include <cstring>

namespace {

// Cells that start so are formulas to Excel, LibreOffice and Sheets.
bool StartsFormula(char c) { return c != '\0' && std::strchr("=+-@\t\r", c) != nullptr; }

// '\''* then a formula's first character.
bool Disarmed(const std::string &text) {
  const size_t first = text.find_first_not_of('\'');
  return first != std::string::npos && StartsFormula(text[first]);
}

}  // namespace

std::string CsvField(const std::string &text) {
  const std::string cell = Disarmed(text) ? "'" + text : text;
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string CsvCellValue(const std::string &field) {
  return !field.empty() && field[0] == '\'' && Disarmed(field) ? field.substr(1) : field;
}
