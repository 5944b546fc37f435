#include "image_files.h"

#include "os_files.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "decoded_form.h"
#include "toml_reader.h"

namespace {

// A decoded form is a few kilobytes, comments and all; a megabyte is room
// for any an operator writes.
constexpr size_t kDecodedLimit = size_t(1) << 20;

bool EndsWith(const std::string &s, const char *suffix) {
  const size_t n = std::strlen(suffix);
  // The size test comes first because s.size() - n would wrap for a shorter string. Case counts,
  // so "A.BIN" does not match ".bin".
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace


ImageForm FormOf(const std::string &path) {
  return EndsWith(path, ".toml") ? ImageForm::Decoded : ImageForm::Raw;
}

bool LoadImageFile(const std::string &path, ConfigImage *img, std::string *error) {
  const bool decoded = EndsWith(path, ".toml");
  if (!decoded && !EndsWith(path, ".bin")) {
    *error = path + ": unknown kind of file (a raw image is FILE.bin, a decoded one FILE.toml)";
    return false;
  }
  // Its size is checked before it is read: a file of gigabytes is no image,
  // and reading it would take as much memory.
  std::string data;
  uint64_t size = 0;
  const size_t limit = decoded ? kDecodedLimit : kImageSize;
  switch (ReadFileCapped(path, limit, false, &data, &size, error)) {
    case ReadResult::Missing:
    case ReadResult::Failed:
      *error = path + ": cannot be read";
      return false;
    case ReadResult::TooLarge:
      *error = path + ": " + (size > 0 ? std::to_string(size) + " bytes" : std::string("more than ") +
                                                                              std::to_string(limit) + " bytes") +
               (decoded ? "; a decoded image is at most " + std::to_string(kDecodedLimit)
                        : std::string("; a raw image has 256 (or 128, from a 128-byte part)"));
      return false;
    case ReadResult::Ok:
      break;
  }
  if (!decoded) {
    if (data.size() != kImageSize && data.size() != kImageSize / 2) {
      *error = path + ": " + std::to_string(data.size()) +
               " bytes; a raw image has 256 (or 128, from a 128-byte part)";
      return false;
    }
    std::memset(img, 0xFF, sizeof *img);
    std::memcpy(ImageBytes(*img), data.data(), data.size());
    return true;
  }
  TomlDoc doc;
  int line = 0;
  std::string why;
  if (!ParseToml(data, &doc, &line, &why) || !EncodeImage(doc, img, &line, &why)) {
    *error = path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + why;
    return false;
  }
  return true;
}

bool SaveImageFile(const std::string &path, const ConfigImage &img, size_t size, ImageForm form,
                   std::string *error) {
  std::string data;
  if (form == ImageForm::Decoded) {
    data = WriteToml(DecodeImage(img));
  } else {
    data.assign(reinterpret_cast<const char *>(ImageBytes(img)), size);
  }
  if (path == "-") {
    std::cout.write(data.data(), static_cast<std::streamsize>(data.size()));
    std::cout.flush();
    if (std::cout) return true;
    *error = "standard output: cannot be written";
    return false;
  }
  // Complete under a name of its own first: a failed write never leaves a
  // truncated file under the name asked for (nor spoils one already there).
  return ReplaceFileDurably(path, data, kModeDocument, error);
}
