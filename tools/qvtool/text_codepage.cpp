/*
 * Converts text between UTF-8 and the ANSI code page by way of UTF-16, and finds the first
 * character that does not survive the trip there and back.
 */
#include "text_codepage.h"

#include <windows.h>

#include <vector>

namespace {

// Each Windows call is made twice: first without a buffer to learn the size, then to fill it. A
// failed conversion gives an empty string.
std::string Convert(const std::string &text, UINT from, UINT to) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text returns early.
  if (text.empty()) return text;
  const int units = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (units <= 0) return std::string();
  std::vector<WCHAR> wide(static_cast<size_t>(units));
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  const int bytes = WideCharToMultiByte(to, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(to, 0, wide.data(), units, &out[0], bytes, nullptr, nullptr);
  return out;
}

}  // namespace

std::string Utf8ToAnsi(const std::string &utf8) {
  return Convert(utf8, CP_UTF8, CP_ACP);
}

std::string AnsiToUtf8(const std::string &ansi) {
  return Convert(ansi, CP_ACP, CP_UTF8);
}

std::string FirstUncarried(const std::string &utf8) {
  for (size_t at = 0; at < utf8.size();) {
    // The lead byte gives the length of the UTF-8 sequence: 0xC3 starts two bytes, 0xE2 three. A
    // sequence cut off by the end of the text is compared as the shorter piece that substr
    // returns.
    size_t len = 1;
    const unsigned char lead = static_cast<unsigned char>(utf8[at]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    const std::string one = utf8.substr(at, len);
    if (AnsiToUtf8(Utf8ToAnsi(one)) != one) return one;
    at += len;
  }
  return std::string();
}
