/*
 * Turns one script line into a QvScriptCommand in a single pass from left to right.
 * QvParseScriptLine reads the verb through a Cursor and hands the same cursor to ParseId,
 * ParseText or ExpectEnd, each going on where the last one stopped and writing the reason when it
 * refuses. The result is built in a local and copied out only on success, so a malformed line
 * leaves the caller's command as it was.
 */
#include "headless/script_parser.h"

#include <limits.h>

#include "headless/escape.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

class Cursor {
 public:
  explicit Cursor(const std::string &line) : s_(line) {
    // IsBlank does not count '\r', so one left by a CRLF line end would stick to the last word or
    // to TEXT.
    if (!s_.empty() && s_.back() == '\r') s_.pop_back();
  }
  void SkipBlanks() {
    while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
  }
  // At the end of the line or at a comment.
  bool AtEnd() {
    SkipBlanks();
    // '#' is looked for only where a word would start: "click 5 #x" ends after 5, while "click
    // 5#x" has the id word "5#x" and is refused.
    return i_ == s_.size() || s_[i_] == '#';
  }
  std::string Word() {
    SkipBlanks();
    size_t start = i_;
    while (i_ < s_.size() && !IsBlank(s_[i_])) ++i_;
    return s_.substr(start, i_ - start);
  }
  const std::string &Line() const { return s_; }
  // A reference, so that QvUnquote and ParseText can move the cursor and `show` can set it back.
  size_t &Pos() { return i_; }

 private:
  std::string s_;
  size_t i_ = 0;
};

bool IsName(const std::string &word) {
  auto letter = [](char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
  };
  if (word.empty() || !letter(word[0])) return false;
  for (char ch : word)
    if (!letter(ch) && !(ch >= '0' && ch <= '9')) return false;
  return true;
}

bool ParseId(Cursor *c, const QvControlNames &names, int *id, std::string *why) {
  if (c->AtEnd()) {
    *why = "missing control id";
    return false;
  }
  std::string word = c->Word();
  if (IsName(word)) {
    // An empty std::function throws when called, so it is tested first; without `names` each name
    // is reported as unknown.
    if (names && names(word, id)) return true;
    *why = "unknown control " + word;
    return false;
  }
  long long v = 0;
  for (char ch : word) {
    if (ch < '0' || ch > '9') {
      *why = "control id \"" + word + "\" is not a number";
      return false;
    }
    v = v * 10 + (ch - '0');
    // Tested after each digit, so v stays far below the long long limit however long the word is:
    // 2147483648 is refused at its tenth digit.
    if (v > INT_MAX) {
      *why = "control id " + word + " is out of range";
      return false;
    }
  }
  *id = static_cast<int>(v);
  return true;
}

bool ExpectEnd(Cursor *c, std::string *why) {
  if (c->AtEnd()) return true;
  *why = "unexpected \"" + c->Word() + "\"";
  return false;
}

bool ParseText(Cursor *c, std::string *text, std::string *why) {
  c->SkipBlanks();
  const std::string &line = c->Line();
  size_t &pos = c->Pos();
  if (pos < line.size() && line[pos] == '"') {
    if (!QvUnquote(line, &pos, text, why)) return false;
    // Unlike plain text, a quoted one may be followed by a comment, but by no further word.
    return ExpectEnd(c, why);
  }
  // Only the end needs trimming here, as SkipBlanks has passed the leading blanks: "type 5  a #b
  // " gives the text "a #b".
  size_t end = line.size();
  while (end > pos && IsBlank(line[end - 1])) --end;
  *text = line.substr(pos, end - pos);
  pos = line.size();
  return true;
}

struct Verb {
  const char *name;
  QvScriptOp op;
  bool takesText;
};

const Verb kControlVerbs[] = {
    {"click", QvScriptOp::Click, false},  {"focus", QvScriptOp::Focus, false},
    {"type", QvScriptOp::Type, true},     {"paste", QvScriptOp::Paste, true},
    {"choose", QvScriptOp::Choose, true},
};
static_assert(sizeof(kControlVerbs) / sizeof(kControlVerbs[0]) == 5, "five control actions");

}  // namespace

bool QvParseScriptLine(const std::string &line, QvScriptCommand *command, std::string *why,
                       const QvControlNames &names) {
  Cursor c(line);
  QvScriptCommand out;
  c.SkipBlanks();
  if (c.AtEnd()) {
    *command = out;
    return true;
  }
  std::string verb = c.Word();
  for (const Verb &v : kControlVerbs) {
    if (verb != v.name) continue;
    out.op = v.op;
    int id = 0;
    if (!ParseId(&c, names, &id, why)) return false;
    out.ids.push_back(id);
    // The table row decides how the line must go on: text may be empty and takes the whole rest,
    // the other verbs allow just a comment after the id.
    if (v.takesText ? !ParseText(&c, &out.text, why) : !ExpectEnd(&c, why)) return false;
    *command = out;
    return true;
  }
  if (verb == "key") {
    if (c.AtEnd()) {
      *why = "missing key (enter or escape)";
      return false;
    }
    std::string key = c.Word();
    if (key == "enter") {
      out.op = QvScriptOp::KeyEnter;
    } else if (key == "escape") {
      out.op = QvScriptOp::KeyEscape;
    } else {
      *why = "unknown key \"" + key + "\" (enter or escape)";
      return false;
    }
    if (!ExpectEnd(&c, why)) return false;
  } else if (verb == "close") {
    out.op = QvScriptOp::Close;
    if (!ExpectEnd(&c, why)) return false;
  } else if (verb == "show") {
    if (c.AtEnd()) {
      *why = "missing control id (or all)";
      return false;
    }
    // The first word is read on trial. When it is not "all", the cursor goes back so that ParseId
    // sees it as the first id.
    size_t mark = c.Pos();
    if (c.Word() == "all") {
      out.op = QvScriptOp::ShowAll;
      if (!ExpectEnd(&c, why)) return false;
    } else {
      c.Pos() = mark;
      out.op = QvScriptOp::Show;
      // The check above ensures at least one id. One bad id refuses the whole line, even after
      // good ones.
      while (!c.AtEnd()) {
        int id = 0;
        if (!ParseId(&c, names, &id, why)) return false;
        out.ids.push_back(id);
      }
    }
  } else {
    *why = "unknown command \"" + verb + "\"";
    return false;
  }
  *command = out;
  return true;
}
