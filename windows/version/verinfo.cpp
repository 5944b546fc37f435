// verinfo FILE...: what Windows reads from each file's resources, as
// "key=value" lines for a test to compare: the version strings through
// GetFileVersionInfoA / VerQueryValueA (the way Explorer's Details tab gets
// them), the fixed version numbers, and every RT_MANIFEST resource as
// "Manifest=ID:LANGUAGE". `verinfo --manifest FILE` prints manifest 1.
// Status 1 when a file has no version resource or cannot be read.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const char *const kKeys[] = {"CompanyName",      "FileDescription", "FileVersion",
                             "InternalName",     "LegalCopyright",  "OriginalFilename",
                             "ProductName",      "ProductVersion"};

std::string Quad(DWORD high, DWORD low) {
  char text[64];
  snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", (unsigned long)HIWORD(high),
           (unsigned long)LOWORD(high), (unsigned long)HIWORD(low), (unsigned long)LOWORD(low));
  return text;
}

const char *TypeName(DWORD type) {
  switch (type) {
    case VFT_APP: return "app";
    case VFT_DLL: return "dll";
    default: return "other";
  }
}

bool PrintVersion(const char *path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) {
    printf("error=no version resource (%lu)\n", (unsigned long)GetLastError());
    return false;
  }
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(path, 0, size, data.data())) {
    printf("error=GetFileVersionInfoA failed (%lu)\n", (unsigned long)GetLastError());
    return false;
  }
  void *value = nullptr;
  UINT length = 0;
  if (VerQueryValueA(data.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const VS_FIXEDFILEINFO *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    printf("FixedFileVersion=%s\n", Quad(fixed->dwFileVersionMS, fixed->dwFileVersionLS).c_str());
    printf("FixedProductVersion=%s\n",
           Quad(fixed->dwProductVersionMS, fixed->dwProductVersionLS).c_str());
    printf("FileType=%s\n", TypeName(fixed->dwFileType));
  }
  // The strings sit in the block of the first language and code page the
  // file lists.
  if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &value, &length) ||
      length < 2 * sizeof(WORD)) {
    printf("error=no translation\n");
    return false;
  }
  const WORD *pair = static_cast<const WORD *>(value);
  char block[64];
  snprintf(block, sizeof block, "\\StringFileInfo\\%04x%04x\\", pair[0], pair[1]);
  printf("Translation=%04x%04x\n", pair[0], pair[1]);
  for (const char *key : kKeys) {
    std::string query = std::string(block) + key;
    if (VerQueryValueA(data.data(), query.c_str(), &value, &length) && length > 0)
      printf("%s=%s\n", key, static_cast<const char *>(value));
  }
  return true;
}

BOOL CALLBACK OnLanguage(HMODULE, LPCSTR, LPCSTR name, WORD language, LONG_PTR) {
  if (IS_INTRESOURCE(name))
    printf("Manifest=%u:%u\n", (unsigned)(ULONG_PTR)name, (unsigned)language);
  else
    printf("Manifest=%s:%u\n", name, (unsigned)language);
  return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR) {
  EnumResourceLanguagesA(module, type, name, OnLanguage, 0);
  return TRUE;
}

HMODULE OpenResources(const char *path) {
  return LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

void PrintManifests(const char *path) {
  HMODULE module = OpenResources(path);
  if (!module) return;
  EnumResourceNamesA(module, MAKEINTRESOURCEA(24), OnName, 0);
  FreeLibrary(module);
}

bool DumpManifest(const char *path) {
  HMODULE module = OpenResources(path);
  if (!module) return false;
  bool ok = false;
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void *bytes = loaded ? LockResource(loaded) : nullptr;
  if (bytes) {
    DWORD size = SizeofResource(module, found);
    ok = fwrite(bytes, 1, size, stdout) == size;
  }
  FreeLibrary(module);
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  // Lines end in \n alone, as on the Linux side that reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc == 3 && strcmp(argv[1], "--manifest") == 0) return DumpManifest(argv[2]) ? 0 : 1;
  if (argc < 2) {
    fprintf(stderr, "usage: verinfo FILE... | verinfo --manifest FILE\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    printf("File=%s\n", argv[i]);
    if (!PrintVersion(argv[i])) status = 1;
    PrintManifests(argv[i]);
  }
  return status;
}
