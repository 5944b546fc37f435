// Image files: FILE.bin holds the raw image (256 bytes, or 128 from a 128-byte
// part: the rest then reads as blank 0xff), FILE.toml the decoded form; "-"
// as an output is standard output.
#pragma once

#include <cstddef>
#include <string>

#include "config_image.h"

// False with a message naming the file (and, for a decoded file, the line);
// a file larger than its form can be is refused before it is read.
bool LoadImageFile(const std::string &path, ConfigImage *img, std::string *error);

enum class ImageForm { Raw, Decoded };

// The form a path asks for: .toml decoded, anything else raw.
ImageForm FormOf(const std::string &path);

// Writes bytes [0, size) raw, or the decoded form; "-" writes to standard output.
bool SaveImageFile(const std::string &path, const ConfigImage &img, size_t size, ImageForm form,
                   std::string *error);
