// Pieces the eeprom commands share: the part's bytes compared with an image
// over the words a write covers, and the texts of a transfer report.
#pragma once

#include <string>

#include "config_image.h"
#include "eeprom_transfer.h"

// The used count the dialog would have for img (as after showing it).
int UsedOf(const ConfigImage &img);

// "" when the part holds img over the words a write of img covers (by its
// used count); else the first difference, named by byte offset and field. A
// part smaller than those words does not hold img: the first byte it lacks
// is named.
std::string FirstDifference(const ConfigImage &img, const PartContent &part);

// The report's messages joined with "; ".
std::string ReportText(const TransferReport &report);
