/*
 * Finds the first argument that the conversion to the ANSI code page changed. On Windows it splits
 * the wide command line again, widens each argv entry and compares the two; the first difference
 * becomes the message. Nothing is reported when the wide line cannot be split or gives another
 * count than argc, since the positions would not correspond. Elsewhere the result is empty.
 */
#include "argument_check.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "text_codepage.h"

namespace {

std::string WideToUtf8(const wchar_t *wide) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // The count includes the terminator: 1 means empty text and 0 a failed conversion.
  if (bytes <= 1) return std::string();
  std::string out(static_cast<size_t>(bytes - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &out[0], bytes, nullptr, nullptr);
  return out;
}

std::wstring AnsiToWide(const char *ansi) {
  const int units = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  if (units <= 1) return std::wstring();
  std::wstring out(static_cast<size_t>(units - 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, &out[0], units);
  return out;
}

}  // namespace

std::string LostInArguments(int argc, char **argv) {
  int wideCount = 0;
  LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
  if (wide == nullptr) return std::string();
  std::string lost;
  // Split alike, argument i of one is argument i of the other.
  for (int i = 1; i < argc && wideCount == argc && lost.empty(); ++i) {
    if (AnsiToWide(argv[i]) == wide[i]) continue;
    // Named by its place, never shown: it may be a connection string and
    // its password. Only what cannot hold one shows the character.
    const std::string typed = WideToUtf8(wide[i]);
    const std::string before = i > 1 ? argv[i - 1] : "";
    const bool option = typed.size() > 2 && typed.compare(0, 2, "--") == 0 && typed.find('=') != std::string::npos;
    // "--name=x" gives "--name"; for "-n x" it is the argument before, "-n"; otherwise it is empty
    // and the message has the position alone.
    const std::string of = option ? typed.substr(0, typed.find('=')) : before.compare(0, 1, "-") == 0 ? before : "";
    lost = "argument " + std::to_string(i) + (of.empty() ? std::string() : (option ? " (" : " (after ") + of + ")");
    if (of.compare(0, 8, "--ledger") == 0) {
      lost += " holds a character this system's code page cannot store";
    } else {
      lost += ": \"" + FirstUncarried(typed) + "\" cannot be stored in this system's code page";
    }
  }
  LocalFree(wide);
  return lost;
}

#else

std::string LostInArguments(int, char **) {
  return std::string();
}

#endif
