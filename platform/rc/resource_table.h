// What the resource compiler emits and the window manager reads: a program's
// dialogs, strings, menus and icons as constant tables. One table per .rc
// script; the generated file registers it at static initialisation with
// QvRegisterResources(), and the resources then belong to the program's
// module (GetModuleHandleA(NULL), the HINSTANCE given to WinMain).
//
// Every number is as written in the script: positions and sizes in dialog
// units, styles with their NOT terms already applied.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct QvControlTemplate {
  const char *className;  // "BUTTON", "EDIT", "STATIC", "COMBOBOX", or a registered class
  const char *text;       // caption; for an icon static "#<id>" or the icon's name
  int id;                 // -1 for IDC_STATIC
  uint32_t style;         // WS_CHILD | WS_VISIBLE and the statement's defaults included
  uint32_t exStyle;
  int x, y, cx, cy;       // dialog units
};

struct QvDialogTemplate {
  int id;                 // integer resource id
  const char *caption;    // "" when none
  const char *fontName;   // "" when no FONT statement
  int fontPointSize;      // 0 when no FONT statement
  uint32_t style;
  uint32_t exStyle;
  int x, y, cx, cy;       // dialog units
  const QvControlTemplate *controls;  // in template order (= tab order)
  size_t controlCount;
};

struct QvStringTemplate {
  int id;
  const char *text;       // UTF-8, escapes already resolved
};

// A menu as a flat list in source order: POPUP opens a level that END closes.
enum QvMenuItemKind { QvMenuPopup, QvMenuItem, QvMenuSeparator, QvMenuEnd };
struct QvMenuItemTemplate {
  QvMenuItemKind kind;
  const char *text;       // with its '&' markers
  int id;                 // command id of a MENUITEM, 0 otherwise
};
struct QvMenuTemplate {
  int id;
  const QvMenuItemTemplate *items;
  size_t itemCount;
};

struct QvIconTemplate {
  int id;
  const unsigned char *data;  // the .ico file, byte for byte
  size_t size;
};

// A name the program's own headers #define as an integer (IDC_WRITE_EPROM =
// 1126), for the script driver: scripts may name controls as the code does.
// Only the stand-in reads these; program code never sees them.
struct QvResourceName {
  const char *name;
  int value;
};

struct QvResourceTable {
  const char *sourceName;     // the .rc file, for messages
  const QvDialogTemplate *dialogs;
  size_t dialogCount;
  const QvStringTemplate *strings;
  size_t stringCount;
  const QvMenuTemplate *menus;
  size_t menuCount;
  const QvIconTemplate *icons;
  size_t iconCount;
  const QvResourceName *names;
  size_t nameCount;
};

// Implemented by the window manager (platform/user). Tables are looked up in
// registration order; the first table holding an id wins.
void QvRegisterResources(const QvResourceTable *table);

// Runs a modal dialog from a template that is not a registered resource (the
// property frame builds its page this way). Behaves as DialogBoxParamA; the
// `end` line of the script driver names the template's id.
struct HWND__;
typedef intptr_t (*QvDialogProc)(HWND__ *, unsigned int, uintptr_t, intptr_t);
intptr_t QvDialogBoxTemplate(const QvDialogTemplate *tmpl, HWND__ *owner, QvDialogProc proc,
                             intptr_t param);
