// A compiled resource script in memory: what the emitter writes out as the
// tables of resource_table.h, in source order.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "resource_table.h"

struct RcControl {
  std::string className;  // upper case: "BUTTON", "EDIT", "STATIC", ...
  std::string text;       // UTF-8; "#<n>" for a numbered icon
  int id = 0;
  uint32_t style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
};

struct RcDialog {
  int id = 0;
  std::string caption, fontName;
  int fontPointSize = 0;
  uint32_t style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<RcControl> controls;
};

struct RcString {
  int id = 0;
  std::string text;
};

struct RcMenuItem {
  QvMenuItemKind kind = QvMenuItem;
  std::string text;
  int id = 0;
};

struct RcMenu {
  int id = 0;
  std::vector<RcMenuItem> items;
};

struct RcIcon {
  int id = 0;
  std::string path;  // as found, for the dependency list
  std::string data;  // the .ico file's bytes
};

struct RcScript {
  std::vector<RcDialog> dialogs;
  std::vector<RcString> strings;
  std::vector<RcMenu> menus;
  std::vector<RcIcon> icons;
  std::vector<std::string> files;  // every file read: script, headers, icons
  std::vector<std::pair<std::string, int32_t>> names;  // integer #defines, by name
  std::vector<std::string> notes;  // "file:line: note: ..." for skipped resources
};
