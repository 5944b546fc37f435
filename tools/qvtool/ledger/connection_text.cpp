/*
 * Splits connection strings into key and value pairs, and uses them to look up a value or to hide
 * passwords. Parse does the splitting for all three public functions and keeps each value both
 * decoded and as written, with its position. Redaction cuts by position, while hiding passwords in
 * other text searches for the value itself.
 */
#include "connection_text.h"

#include <cstddef>
#include <vector>

namespace {

struct Pair {
  std::string key;       // trimmed, as written
  std::string value;     // decoded
  std::string rawValue;  // as written, braces included
  // The range starts right after '=' and stops before the ';' or at the end of the text, so blanks
  // around the value are inside it.
  size_t valueBegin = 0, valueEnd = 0;  // rawValue's place in the text
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Folds only ASCII letters, so the result does not depend on the locale.
bool SameKey(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsPasswordKey(const std::string &key) { return SameKey(key, "pwd") || SameKey(key, "password"); }

// Pairs in order; an attribute without '=' has no pair. An unclosed brace runs
// to the end, so that a broken string still hides all of a password.
std::vector<Pair> Parse(const std::string &text) {
  std::vector<Pair> pairs;
  size_t pos = 0;
  const size_t n = text.size();
  while (pos < n) {
    size_t eq = pos;
    while (eq < n && text[eq] != '=' && text[eq] != ';') ++eq;
    if (eq == n || text[eq] == ';') {
      pos = eq + 1;
      continue;
    }
    Pair pair;
    pair.key = Trim(text.substr(pos, eq - pos));
    size_t v = eq + 1;
    while (v < n && IsSpace(text[v])) ++v;
    size_t end;
    if (v < n && text[v] == '{') {
      end = v + 1;
      while (end < n) {
        if (text[end] == '}') {
          // A doubled brace stands for one and does not close the value: "{a}}b}" gives "a}b".
          if (end + 1 < n && text[end + 1] == '}') {
            pair.value += '}';
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        pair.value += text[end++];
      }
      // Anything between the closing brace and the next ';' belongs to it.
      while (end < n && text[end] != ';') ++end;
    } else {
      end = v;
      while (end < n && text[end] != ';') ++end;
      pair.value = Trim(text.substr(v, end - v));
    }
    pair.valueBegin = eq + 1;
    pair.valueEnd = end;
    pair.rawValue = text.substr(eq + 1, end - eq - 1);
    pairs.push_back(pair);
    // Steps over the ';'. After the last pair this is n + 1, which ends the loop as well.
    pos = end + 1;
  }
  return pairs;
}

void ReplaceAll(std::string *text, const std::string &what) {
  // An empty string is found at every position, so the loop below would never end.
  if (what.empty()) return;
  size_t at = 0;
  while ((at = text->find(what, at)) != std::string::npos) {
    text->replace(at, what.size(), "***");
    // Goes on behind the stars, so a password made of '*' is not found again in its own
    // replacement.
    at += 3;
  }
}

}  // namespace

std::string RedactConnection(const std::string &connection) {
  std::string out;
  size_t copied = 0;
  for (const Pair &pair : Parse(connection)) {
    if (!IsPasswordKey(pair.key)) continue;
    // Copies what lies between the last password and this one: "PWD=a;UID=u" becomes
    // "PWD=***;UID=u".
    out += connection.substr(copied, pair.valueBegin - copied);
    out += "***";
    copied = pair.valueEnd;
  }
  out += connection.substr(copied);
  return out;
}

std::string HidePasswords(const std::string &text, const std::string &connection) {
  std::string out = text;
  for (const Pair &pair : Parse(connection)) {
    if (!IsPasswordKey(pair.key)) continue;
    // The form as written first: it holds the decoded one.
    ReplaceAll(&out, Trim(pair.rawValue));
    // A message may quote the password without its braces, so the decoded form is searched for
    // too.
    ReplaceAll(&out, pair.value);
  }
  return out;
}

// When the key is absent, *value stays as it was, so a caller can try a second key with the same
// variable.
bool ConnectionValue(const std::string &connection, const std::string &key, std::string *value) {
  for (const Pair &pair : Parse(connection)) {
    if (SameKey(pair.key, key)) {
      *value = pair.value;
      return true;
    }
  }
  return false;
}
