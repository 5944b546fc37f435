// Resource registry and the Load* calls. The program is one module: every
// registered table belongs to it, whatever HINSTANCE a call names; NULL
// names the system for icons and cursors.
#include "core/resources.h"

#include <windows.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "backend.h"
#include "core/window.h"

namespace qvu {
namespace {

// The module handle of the program (Windows' customary image base).
HINSTANCE const kModule = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
// System icons and cursors are small tagged numbers; program icons are the
// addresses of their QvIconTemplate records.
constexpr uintptr_t kSystemIconTag = 0x20000, kSystemCursorTag = 0x30000;
constexpr int kFirstSystemId = 32512, kLastSystemIconId = 32518, kLastSystemCursorId = 32515;

std::vector<const QvResourceTable *> &Tables() {
  static std::vector<const QvResourceTable *> tables;  // registered during static init
  return tables;
}

const QvStringTemplate *FindString(int id) {
  for (const QvResourceTable *t : Tables())
    for (size_t i = 0; i < t->stringCount; ++i)
      if (t->strings[i].id == id) return &t->strings[i];
  return nullptr;
}

const QvIconTemplate *FindIcon(int id) {
  for (const QvResourceTable *t : Tables())
    for (size_t i = 0; i < t->iconCount; ++i)
      if (t->icons[i].id == id) return &t->icons[i];
  return nullptr;
}

// Integer ids arrive as MAKEINTRESOURCE or as "#123".
bool ResourceId(LPCSTR name, int *id) {
  if (!name) return false;
  if (IS_INTRESOURCE(name)) {
    *id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    return true;
  }
  if (name[0] != '#' || !name[1]) return false;
  char *end = nullptr;
  long v = strtol(name + 1, &end, 10);
  if (*end || v < 0 || v > 0xFFFF) return false;
  *id = static_cast<int>(v);
  return true;
}

}  // namespace

const QvDialogTemplate *FindDialogTemplate(int id) {
  for (const QvResourceTable *t : Tables())
    for (size_t i = 0; i < t->dialogCount; ++i)
      if (t->dialogs[i].id == id) return &t->dialogs[i];
  return nullptr;
}

bool FindResourceName(const std::string &name, int *value) {
  for (const QvResourceTable *t : Tables())
    for (size_t i = 0; i < t->nameCount; ++i)
      if (name == t->names[i].name) {
        *value = t->names[i].value;
        return true;
      }
  return false;
}

HICON IconFromText(HINSTANCE instance, const char *text) {
  if (!text || !*text) return nullptr;
  std::string name = text[0] == '#' ? text : std::string("#") + text;
  int id = 0;
  if (!ResourceId(name.c_str(), &id)) return nullptr;
  return LoadIconA(instance ? instance : kModule, MAKEINTRESOURCEA(id));
}

}  // namespace qvu

void QvRegisterResources(const QvResourceTable *table) {
  if (table) qvu::Tables().push_back(table);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  return name ? nullptr : qvu::kModule;
}

// Copies at most n - 1 bytes and a terminator, never cutting a UTF-8
// sequence; returns the bytes copied, 0 when there is no such string.
int WINAPI LoadStringA(HINSTANCE, UINT id, LPSTR buf, int n) {
  if (!buf || n <= 0) return 0;
  const QvStringTemplate *s = qvu::FindString(static_cast<int>(id));
  if (!s || !s->text) {
    buf[0] = '\0';
    return 0;
  }
  return qvu::CopyTextOut(s->text, buf, n);
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  int id = 0;
  if (!qvu::ResourceId(name, &id)) return nullptr;
  if (!instance) {
    if (id < qvu::kFirstSystemId || id > qvu::kLastSystemIconId) return nullptr;
    return reinterpret_cast<HICON>(qvu::kSystemIconTag + static_cast<uintptr_t>(id));
  }
  const QvIconTemplate *icon = qvu::FindIcon(id);
  return icon ? reinterpret_cast<HICON>(const_cast<QvIconTemplate *>(icon)) : nullptr;
}

// Only the system cursors exist; programs carry no cursor resources.
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  int id = 0;
  if (instance || !qvu::ResourceId(name, &id)) return nullptr;
  if (id < qvu::kFirstSystemId || id > qvu::kLastSystemCursorId) return nullptr;
  return reinterpret_cast<HCURSOR>(qvu::kSystemCursorTag + static_cast<uintptr_t>(id));
}

bool QvGetIconData(HICON icon, const unsigned char **data, size_t *size) {
  for (const QvResourceTable *t : qvu::Tables())
    for (size_t i = 0; i < t->iconCount; ++i)
      if (reinterpret_cast<HICON>(const_cast<QvIconTemplate *>(&t->icons[i])) == icon) {
        if (data) *data = t->icons[i].data;
        if (size) *size = t->icons[i].size;
        return true;
      }
  return false;
}
