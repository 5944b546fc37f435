/*
 * Walks the import descriptors of a PE image mapped in this process and swaps the address slots
 * that match by name, handing back the old address so the caller can still reach the real
 * function.
 */
#include "iat_patch.h"

#include <string.h>

void *PatchImport(HMODULE module, const char *name, void *replacement) {
  BYTE *base = reinterpret_cast<BYTE *>(module);
  auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
  auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return nullptr;
  void *original = nullptr;
  for (auto *imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress);
       imp->Name; ++imp) {
    // The name table (OriginalFirstThunk) survives binding; the address
    // table (FirstThunk) is what calls go through.
    auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(
        base + (imp->OriginalFirstThunk ? imp->OriginalFirstThunk : imp->FirstThunk));
    auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An ordinal import holds a number here, not the offset of a name, so following it would
      // read a stray address.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto *byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char *>(byName->Name), name) != 0) continue;
      DWORD old;
      // A slot that cannot be made writable keeps its function and adds nothing to the result.
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old))
        continue;
      // With several matches, the last one patched decides the return value.
      original = reinterpret_cast<void *>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
    }
  }
  return original;
}
