// The EEPROM content file of a simulated board: exactly `size` bytes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace qvsim {

// A missing file gives a blank part (every byte 0xFF). Fails, with the reason
// in *why, when the file cannot be read or holds another number of bytes.
bool LoadEepromFile(const std::string &path, unsigned size, std::vector<uint8_t> *content,
                    std::string *why);

// Replaces the file as a whole, so that a crash leaves either the old or the
// new content: a temporary file in the same folder, written and synced, then
// renamed over it. Missing folders are created first.
bool SaveEepromFile(const std::string &path, const std::vector<uint8_t> &content, std::string *why);

}  // namespace qvsim
