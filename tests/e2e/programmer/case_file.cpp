/*
 * Splits case text into named sections and turns image notation into bytes. ParseCaseFile goes
 * line by line and files each line under the section opened last, or under the description before
 * the first one. ParseImageNotation scans by character, passes plain tokens to ParseByteToken and
 * calls itself for an included image, with the nested call appending to the same vector. Both stop
 * at the first error and leave in the output what they had read up to then.
 */
#include "case_file.h"

#include <cctype>
#include <fstream>
#include <sstream>

bool ParseCaseFile(const std::string &text, CaseFile *out, std::string *error) {
  std::istringstream in(text);
  std::string line;
  std::string current;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      current = line.substr(4);
      if (out->sections.count(current)) {
        *error = "section \"" + current + "\" appears twice";
        return false;
      }
      // Creates the entry even if no line follows, so an empty section still counts for Has and
      // for the duplicate check above.
      out->sections[current];
      inSection = true;
      continue;
    }
    if (inSection) {
      // getline drops the line end, so it is put back here; a last line without one gains it.
      out->sections[current] += line + "\n";
    } else {
      out->description += line + "\n";
    }
  }
  return true;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseDecimal(const std::string &s, size_t *value) {
  // At most six digits, so the value stays below 1000000 and cannot overflow; *value is written
  // only on success.
  if (s.empty() || s.size() > 6) return false;
  size_t v = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + static_cast<size_t>(c - '0');
  }
  *value = v;
  return true;
}

bool ParseByteToken(const std::string &token, std::vector<uint8_t> *out) {
  const size_t star = token.find('*');
  // Without a star, find gives npos and substr takes the whole token. "ff*30" gives "ff" and count
  // 30, while "ff*" fails because ParseDecimal refuses an empty string.
  const std::string hex = token.substr(0, star);
  if (hex.size() != 2 || HexDigit(hex[0]) < 0 || HexDigit(hex[1]) < 0) return false;
  size_t count = 1;
  if (star != std::string::npos && !ParseDecimal(token.substr(star + 1), &count)) return false;
  out->insert(out->end(), count, static_cast<uint8_t>(HexDigit(hex[0]) * 16 + HexDigit(hex[1])));
  return true;
}

}  // namespace

bool ParseImageNotation(const std::string &text, const std::string &includeDir,
                        std::vector<uint8_t> *out, std::string *error) {
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == 'u' && i + 1 < text.size() && text[i + 1] == '"') {
      const size_t close = text.find('"', i + 2);
      if (close == std::string::npos) {
        *error = "unterminated u\"...\"";
        return false;
      }
      for (size_t k = i + 2; k < close; ++k) {
        out->push_back(static_cast<uint8_t>(text[k]));
        out->push_back(0);
      }
      i = close + 1;
    } else {
      size_t end = i;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
      const std::string token = text.substr(i, end - i);
      i = end;
      // The size test lets "<>" fall through to ParseByteToken, which refuses it.
      if (token[0] == '<' && token.back() == '>' && token.size() > 2) {
        const std::string name = includeDir + "/" + token.substr(1, token.size() - 2) + ".img";
        std::ifstream in(name);
        std::ostringstream included;
        included << in.rdbuf();
        // The included bytes go straight into out, so an offset mark inside an included file
        // counts from the start of the whole image, not of that file.
        if (!in || !ParseImageNotation(included.str(), includeDir, out, error)) {
          *error = name + ": " + (error->empty() ? "cannot be read" : *error);
          return false;
        }
      } else if (token[0] == '@') {
        size_t offset = 0;
        if (!ParseDecimal(token.substr(1), &offset)) {
          *error = "bad offset mark \"" + token + "\"";
          return false;
        }
        if (offset != out->size()) {
          *error = "offset mark " + token + " reached at byte " + std::to_string(out->size());
          return false;
        }
      } else if (!ParseByteToken(token, out)) {
        *error = "bad token \"" + token + "\"";
        return false;
      }
    }
  }
  return true;
}
