// Preprocessing tokens, as a C preprocessor sees them, with rc's rule that a
// doubled quote inside a string stands for one quote.
#include "rc_lexer.h"

#include <stdio.h>
#include <string.h>

namespace {

// Far beyond any real script; keeps a hostile file from exhausting memory.
const size_t kMaxTokensPerFile = 256u << 10;

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The text with line splices (backslash-newline) and CRs before newlines
// removed, and where the splices were, so that tokens keep their physical
// line numbers.
struct Spliced {
  std::string s;
  std::vector<size_t> splices;  // positions in `s` where a newline was removed
};

// The text "AB\", newline, "CD" becomes "ABCD" with a splice recorded at 2. A CR that has no
// newline after it stays in the text.
Spliced Splice(const std::string &in) {
  Spliced out;
  out.s.reserve(in.size());
  size_t i = 0;
  if (in.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // UTF-8 byte order mark
  for (; i < in.size(); ++i) {
    char c = in[i];
    if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') continue;
    if (c == '\\') {
      size_t j = i + 1;
      if (j < in.size() && in[j] == '\r' && j + 1 < in.size() && in[j + 1] == '\n') ++j;
      if (j < in.size() && in[j] == '\n') {
        out.splices.push_back(out.s.size());
        // Leaves i on the newline; the loop's own increment steps past it.
        i = j;
        continue;
      }
    }
    out.s.push_back(c);
  }
  return out;
}

class Lexer {
 public:
  Lexer(const std::string &text, const char *file) : src_(Splice(text)), file_(file) {}

  std::vector<RcToken> Run() {
    const std::string &s = src_.s;
    const size_t n = s.size();
    // bol starts true so that a # on the very first line counts as a directive.
    bool bol = true, space = false;
    while (pos_ < n) {
      char c = s[pos_];
      if (c == '\n') {
        bol = space = true;
        ++pos_;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        space = true;
        ++pos_;
        continue;
      }
      if (c == '/' && pos_ + 1 < n && s[pos_ + 1] == '/') {
        while (pos_ < n && s[pos_] != '\n') ++pos_;
        // The newline itself is left for the next turn of the loop, which sets bol for the line
        // below.
        space = true;
        continue;
      }
      if (c == '/' && pos_ + 1 < n && s[pos_ + 1] == '*') {
        size_t end = s.find("*/", pos_ + 2);
        if (end == std::string::npos) {
          Push(RcTokKind::Bad, pos_, "/*", bol, space).error = "unterminated comment";
          break;
        }
        pos_ = end + 2;  // a comment is one blank: it does not end a directive line
        space = true;
        continue;
      }
      // LexToken pushes exactly one token per call, so checking here is enough to hold the limit.
      if (tokens_.size() >= kMaxTokensPerFile) {
        RcFail(RcLocation{file_, LineAt(pos_)}, "too many tokens in one file");
      }
      LexToken(bol, space);
      bol = space = false;
    }
    return std::move(tokens_);
  }

 private:
  // Moves forward from where the last call stopped, so positions must not decrease between calls;
  // in return the whole file is counted once. A newline at or after `pos` does not count, but a
  // splice at `pos` does, as the token starts after it.
  int LineAt(size_t pos) {
    while (linePos_ < pos) {
      if (src_.s[linePos_] == '\n') ++line_;
      ++linePos_;
    }
    while (nextSplice_ < src_.splices.size() && src_.splices[nextSplice_] <= pos) {
      ++line_;
      ++nextSplice_;
    }
    return line_;
  }

  // The reference is good until the next push, which may move the vector's storage. Callers use it
  // at once to set `error` or `wide`.
  RcToken &Push(RcTokKind kind, size_t start, std::string text, bool bol, bool space) {
    RcToken t;
    t.kind = kind;
    t.text = std::move(text);
    t.where = RcLocation{file_, LineAt(start)};
    t.bol = bol;
    t.spaceBefore = space;
    tokens_.push_back(std::move(t));
    return tokens_.back();
  }

  void LexToken(bool bol, bool space) {
    const std::string &s = src_.s;
    const size_t n = s.size();
    const size_t start = pos_;
    char c = s[pos_];
    // The L must touch the quote; L "x" gives an identifier and a plain string. pos_ moves on to
    // the quote, where LexString expects it, while `start` still marks the L.
    if (c == 'L' && pos_ + 1 < n && s[pos_ + 1] == '"') {
      ++pos_;
      LexString(start, bol, space).wide = true;
      return;
    }
    // A number takes letters too, so 0x1F and 10L are one token each, and their value is worked
    // out later.
    if (IsIdentStart(c) || IsDigit(c)) {
      while (pos_ < n && IsIdentChar(s[pos_])) ++pos_;
      Push(IsDigit(c) ? RcTokKind::Number : RcTokKind::Ident, start, s.substr(start, pos_ - start),
           bol, space);
      return;
    }
    if (c == '"') {
      LexString(start, bol, space);
      return;
    }
    static const char *const kTwoCharPuncts[] = {
        "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "##"};
    // Tried before the single characters, or "<<" would come out as two "<" tokens.
    for (const char *p : kTwoCharPuncts) {
      if (s.compare(pos_, 2, p) == 0) {
        pos_ += 2;
        Push(RcTokKind::Punct, start, p, bol, space);
        return;
      }
    }
    // strchr also matches the string's terminating null, so a zero byte has to be excluded by
    // hand.
    if (strchr("(),|&^~!+-*/%<>=?:{}#.;[]", c) != nullptr && c != '\0') {
      ++pos_;
      Push(RcTokKind::Punct, start, std::string(1, c), bol, space);
      return;
    }
    ++pos_;
    char msg[48];
    if (c >= 0x21 && c < 0x7F) {
      snprintf(msg, sizeof msg, "unexpected character '%c'", c);
    } else {
      // The cast keeps a negative char from being sign-extended: byte E9 prints as 0xE9.
      snprintf(msg, sizeof msg, "unexpected byte 0x%02X", static_cast<unsigned char>(c));
    }
    Push(RcTokKind::Bad, start, std::string(1, c), bol, space).error = msg;
  }

  // At the opening quote. A doubled quote stays in the raw text as two
  // quotes; decoding turns it into one.
  RcToken &LexString(size_t start, bool bol, bool space) {
    const std::string &s = src_.s;
    const size_t n = s.size();
    size_t p = pos_ + 1;
    for (;;) {
      // The newline is not consumed, so the next line is lexed normally and an apostrophe or quote
      // in skipped text spoils one line at most.
      if (p >= n || s[p] == '\n') {
        pos_ = p;
        RcToken &t = Push(RcTokKind::Bad, start, s.substr(start, p - start), bol, space);
        t.error = "unterminated string";
        return t;
      }
      if (s[p] == '"') {
        if (p + 1 < n && s[p + 1] == '"') {
          p += 2;
          continue;
        }
        break;
      }
      // The character after a backslash is stepped over, so \" does not close the string. A
      // newline is not stepped over and still ends it as unterminated.
      if (s[p] == '\\' && p + 1 < n && s[p + 1] != '\n') {
        p += 2;
        continue;
      }
      ++p;
    }
    std::string raw = s.substr(pos_ + 1, p - pos_ - 1);
    pos_ = p + 1;
    return Push(RcTokKind::String, start, std::move(raw), bol, space);
  }

  Spliced src_;
  const char *file_;
  size_t pos_ = 0;
  // linePos_, line_ and nextSplice_ are LineAt's progress and change together.
  size_t linePos_ = 0;
  int line_ = 1;
  size_t nextSplice_ = 0;
  std::vector<RcToken> tokens_;
};

}  // namespace

std::vector<RcToken> LexRc(const std::string &text, const char *file) {
  return Lexer(text, file).Run();
}
