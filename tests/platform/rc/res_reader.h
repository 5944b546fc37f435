// Reads the .res files windres writes (the documented 32-bit resource file
// format) back into the resource compiler's model, so that the two
// compilers' results can be compared field by field.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "rc_model.h"

struct ResEntry {
  bool typeIsOrdinal = true, nameIsOrdinal = true;
  uint16_t type = 0, name = 0;     // ordinals
  std::string typeName, nameText;  // names, UTF-8
  std::string data;
};

// False with `why` when the file is malformed.
bool ReadResFile(const std::string &bytes, std::vector<ResEntry> *entries, std::string *why);

// The resources of `entries` as the model holds them. Icons come as their
// images: `iconImages[i]` are the RT_ICON bytes of the i-th icon group, in
// order, and `iconGroups[i]` its group directory.
struct ResContents {
  std::vector<RcDialog> dialogs;
  std::vector<RcString> strings;  // by id
  std::vector<RcMenu> menus;
  std::vector<int> iconIds;
  std::vector<std::string> iconGroups;
  std::vector<std::vector<std::string>> iconImages;
};
bool DecodeRes(const std::vector<ResEntry> &entries, ResContents *out, std::string *why);
