// Pieces the eeprom commands share: the part's bytes compared with an image
// over the words a write covers, and the texts of a transfer report.
#pragma once

#include <string>

#include "config_image.h"
#include "eeprom_transfer.h"

// The used count the dialog would have for img (as after showing it).
int UsedOf(const ConfigImage &img);

// How many words a write of img to this part covers: by the used count, and
// no more than the part holds.
int WordsToCompare(const ConfigImage &img, const PartContent &part);

// "" when the part holds img over words [0, words); else the first mismatch,
// named by byte offset and field.
std::string FirstMismatch(const ConfigImage &img, const PartContent &part, int words);

// The report's messages joined with "; ".
std::string ReportText(const TransferReport &report);
