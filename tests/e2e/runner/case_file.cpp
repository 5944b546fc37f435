/*
 * Turns the text of a case file into named sections, and image notation into bytes. ParseCaseFile
 * goes over the lines once, checking each header as it comes, then checks what the whole text must
 * show: the required sections and the shape of wine-differs. It does not look into the other
 * bodies; ParseImageNotation is run separately on a section's text and calls itself for an
 * included image. Both return false with *error set on failure and leave in *out what they had
 * gathered by then.
 */
#include "case_file.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

struct SectionRule {
  const char *name;
  bool required;
};

// The order matters to messages: KnownSections lists the names in it, and the first required one
// found missing is the one reported.
static const SectionRule kSections[] = {
    {"world.toml", true},      {"eeprom-before", false}, {"script", true},
    {"transcript", true},      {"eeprom-after", false},  {"trace", false},
    {"trace-in-order", false}, {"trace-counts", false},  {"wine-differs", false},
};

// The match is on the whole name, so a header with a trailing blank is unknown. The pointer refers
// to the static table and stays valid.
const SectionRule *FindSection(const std::string &name) {
  for (const SectionRule &rule : kSections) {
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

std::string KnownSections() {
  std::string names;
  for (const SectionRule &rule : kSections)
    names += std::string(names.empty() ? "" : ", ") + rule.name;
  return names;
}

}  // namespace

// An absent section and an empty one both give an empty string; use Has to tell them apart. The
// shared static lets the absent case return a reference too.
const std::string &CaseFile::Section(const std::string &name) const {
  static const std::string kNone;
  auto it = sections.find(name);
  return it == sections.end() ? kNone : it->second;
}

// Needs a fresh *out: a section already in it would count as appearing twice, and description
// lines are appended.
bool ParseCaseFile(const std::string &text, CaseFile *out, std::string *error) {
  std::istringstream in(text);
  std::string line;
  std::string current;
  bool inSection = false;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // body line beginning this way is taken as a header too.
    if (line.rfind("=== ", 0) == 0) {
      current = line.substr(4);
      if (!FindSection(current)) {
        *error = "line " + std::to_string(lineNumber) + ": unknown section \"" + current +
                 "\" (known: " + KnownSections() + ")";
        return false;
      }
      if (out->sections.count(current)) {
        *error =
            "line " + std::to_string(lineNumber) + ": section \"" + current + "\" appears twice";
        return false;
      }
      // Creates the entry even if no line follows, so an empty section still counts for Has and
      // for the check for repeats.
      out->sections[current];
      inSection = true;
      continue;
    }
    if (inSection) {
      // getline drops the newline; putting it back means a last line without one gains it.
      out->sections[current] += line + "\n";
    } else {
      out->description += line + "\n";
    }
  }
  for (const SectionRule &rule : kSections) {
    if (rule.required && !out->Has(rule.name)) {
      *error = std::string("no section \"=== ") + rule.name + "\"";
      return false;
    }
  }
  if (out->Has("wine-differs")) {
    const std::string &reason = out->sections["wine-differs"];
    // The first '\n' must also be the last character: "why\n" has it at 3 = 4 - 1, while
    // "one\ntwo\n" has it at 3, not 7. The blank test comes first, so size() - 1 is not reached
    // with an empty text.
    if (reason.find_first_not_of(" \t\n") == std::string::npos ||
        reason.find('\n') != reason.size() - 1) {
      *error = "section \"wine-differs\" must be one line giving the reason";
      return false;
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

// Six digits at most, so the value stays within 999999 and cannot overflow. *value is written only
// on success.
bool ParseDecimal(const std::string &s, size_t *value) {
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
  // Without a star, npos makes substr take the whole token and count stays 1. "ff*3" splits into
  // "ff" and 3; "ff*0" is accepted and adds nothing.
  const size_t star = token.find('*');
  const std::string hex = token.substr(0, star);
  if (hex.size() != 2 || HexDigit(hex[0]) < 0 || HexDigit(hex[1]) < 0) return false;
  size_t count = 1;
  if (star != std::string::npos && !ParseDecimal(token.substr(star + 1), &count)) return false;
  out->insert(out->end(), count, static_cast<uint8_t>(HexDigit(hex[0]) * 16 + HexDigit(hex[1])));
  return true;
}

}  // namespace

// *error should come in empty, since an empty one is how an unreadable include is told from a bad
// token inside it.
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
      // The next token may follow the closing quote without a blank. There is no escape, so the
      // quoted text cannot contain a double quote.
      i = close + 1;
    } else {
      size_t end = i;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
      // Holds at least one character, because blanks were handled above; token[0] and back() rely
      // on that. A '#' inside a token does not start a comment.
      const std::string token = text.substr(i, end - i);
      i = end;
      if (token[0] == '<' && token.back() == '>' && token.size() > 2) {
        const std::string name = includeDir + "/" + token.substr(1, token.size() - 2) + ".img";
        std::ifstream in(name);
        std::ostringstream included;
        included << in.rdbuf();
        // The included bytes go straight into the same out, so an offset mark inside an included
        // image counts from the start of the outermost one. Nested includes use the same folder,
        // and each level puts its file name before the message.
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
