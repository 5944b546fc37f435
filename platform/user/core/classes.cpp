/*
 * Keeps the built-in and the registered window classes in one table and finds them by name or by
 * atom. An atom is kFirstAtom plus the entry's position, so entries are never removed or moved:
 * unregistering only blanks the name, which lookups then skip. The five built-ins go in on first
 * use and take 0xC000 to 0xC004; the first class a program registers gets 0xC005.
 */
#include "core/classes.h"

#include <strings.h>

#include <vector>

#include "core/window.h"

namespace qvu {

const char kDialogClassName[] = "#32770";

namespace {

// Atoms of registered classes start here, as Win32's string atoms do.
constexpr uintptr_t kFirstAtom = 0xC000;

struct BuiltinClass {
  const char *name;
  QvWindowKind kind;
  WNDPROC proc;
};

const BuiltinClass kBuiltins[] = {
    {"BUTTON", QvKindButton, ButtonProc},          {"EDIT", QvKindEdit, EditProc},
    {"STATIC", QvKindStatic, StaticProc},          {"COMBOBOX", QvKindComboBox, ComboBoxProc},
    {kDialogClassName, QvKindDialog, DefDlgProcA},
};
static_assert(sizeof(kBuiltins) / sizeof(kBuiltins[0]) == 5, "one entry per built-in class");

std::vector<ClassInfo> &Classes() {
  static std::vector<ClassInfo> classes = [] {
    std::vector<ClassInfo> list;
    for (const BuiltinClass &b : kBuiltins) {
      ClassInfo c;
      c.name = b.name;
      c.kind = b.kind;
      c.wc.cbSize = sizeof(WNDCLASSEXA);
      c.wc.lpfnWndProc = b.proc;
      c.wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      list.push_back(c);
    }
    return list;
  }();
  return classes;
}

}  // namespace

// The result points into the table's vector, and a later RegisterClassExA may reallocate it. Copy
// what is needed before running code that could register a class, as CreateWindowFrom does before
// its first message.
const ClassInfo *FindClass(LPCSTR name) {
  if (!name) return nullptr;
  std::vector<ClassInfo> &classes = Classes();
  if (IS_INTRESOURCE(name)) {
    uintptr_t atom = reinterpret_cast<uintptr_t>(name);
    // The lower bound is tested first because the unsigned subtraction would wrap for smaller
    // atoms.
    if (atom < kFirstAtom || atom - kFirstAtom >= classes.size()) return nullptr;
    const ClassInfo &c = classes[atom - kFirstAtom];
    return c.name.empty() ? nullptr : &c;
  }
  for (const ClassInfo &c : classes)
    if (!c.name.empty() && strcasecmp(c.name.c_str(), name) == 0) return &c;
  return nullptr;
}

}  // namespace qvu

using qvu::ClassInfo;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName) return 0;
  if (IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) return 0;
  // The built-ins are in the same table, so "button" is refused as well.
  if (qvu::FindClass(wc->lpszClassName)) return 0;  // already registered
  ClassInfo c;
  c.name = wc->lpszClassName;
  c.wc = *wc;
  // The small icon is taken from the large one's images when not given.
  if (!c.wc.hIconSm) c.wc.hIconSm = c.wc.hIcon;
  if (wc->lpszMenuName) {
    c.menuName = IS_INTRESOURCE(wc->lpszMenuName)
                     ? "#" + std::to_string(reinterpret_cast<uintptr_t>(wc->lpszMenuName))
                     : std::string(wc->lpszMenuName);
  }
  c.wc.lpszClassName = nullptr;  // the copies above own the text
  c.wc.lpszMenuName = nullptr;
  std::vector<ClassInfo> &classes = qvu::Classes();
  classes.push_back(c);
  return static_cast<ATOM>(qvu::kFirstAtom + classes.size() - 1);
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
  const ClassInfo *c = qvu::FindClass(name);
  // Registered classes keep the default QvKindPlain, so this turns away the built-ins.
  if (!c || c->kind != QvKindPlain) return FALSE;
  // Windows hold a copy of the class name, not a pointer to the entry, so use is found by
  // comparing names.
  for (const auto &entry : qvu::State().windows)
    if (strcasecmp(entry.second->className.c_str(), c->name.c_str()) == 0) return FALSE;
  // Keep the slot so that later atoms stay valid; an empty name is free.
  const_cast<ClassInfo *>(c)->name.clear();
  return TRUE;
}
