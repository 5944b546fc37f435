// The decoded text form of an image: every field named as the dialog labels
// it, in the dialog's groups, strings as text, table codes by their names, and
// every byte no field covers kept raw, so that encoding a decoded image gives
// back the same 256 bytes whatever they are.
//
// Strings: when placing the three texts with the dialog's own code (vendor,
// product, serial number, behind the OEM reserved data) reproduces the image,
// only the texts are written; otherwise a ["String Area"] table keeps the
// slots, the map and the area's bytes as they are, and a text that differs
// from what that area holds is placed over it as the dialog would place it.
// A key left out of a file reads as 0 (false, empty).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "config_image.h"
#include "toml_subset.h"

TomlDoc DecodeImage(const ConfigImage &img);

// On failure: the line (0 when the fault has none) and the reason.
bool EncodeImage(const TomlDoc &doc, ConfigImage *img, int *line, std::string *error);

// The field the byte at offset belongs to, for the bits set in `bits` (a byte
// shared by several fields names those whose bits are set).
std::string FieldAt(const ConfigImage &img, size_t offset, uint8_t bits);
