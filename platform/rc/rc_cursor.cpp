/*
 * Walks a token list for the parsers and turns string tokens into bytes. Accept calls consume a
 * token only on a match and report whether they did, while Expect calls throw through RcFail when
 * the token is wrong. Both look through Peek first, so a failed test leaves the position
 * unchanged. String tokens keep their raw source text until ExpectString hands them to
 * DecodeRcString, which checks and resolves them.
 */
#include "rc_cursor.h"

#include <stdio.h>

#include "hex_text.h"

// Keeps the pointer, not a copy, so the token list must outlive the cursor and stay unchanged
// while references from Peek or Next are in use.
RcCursor::RcCursor(const std::vector<RcToken> *tokens, RcLocation endWhere) : tokens_(tokens) {
  end_.kind = RcTokKind::End;
  end_.where = endWhere;
}

const RcToken &RcCursor::Peek(size_t ahead) const {
  size_t i = pos_ + ahead;
  return i < tokens_->size() ? (*tokens_)[i] : end_;
}

const RcToken &RcCursor::Next() {
  const RcToken &t = Peek();
  // The position stops at the list's size, so further calls at the end keep returning the End
  // token.
  if (pos_ < tokens_->size()) ++pos_;
  return t;
}

bool RcCursor::AcceptPunct(const char *p) {
  if (!Peek().IsPunct(p)) return false;
  Next();
  return true;
}

bool RcCursor::AcceptIdent(const char *word) {
  if (!Peek().IsIdent(word)) return false;
  Next();
  return true;
}

void RcCursor::ExpectPunct(const char *p) {
  if (!AcceptPunct(p)) Expected(std::string("'") + p + "'");
}

bool RcCursor::AtBegin() const {
  return Peek().IsIdent("BEGIN") || Peek().IsPunct("{");
}
bool RcCursor::AtBlockEnd() const {
  return Peek().IsIdent("END") || Peek().IsPunct("}");
}

void RcCursor::ExpectBegin() {
  if (!AtBegin()) Expected("BEGIN");
  // Expected never returns, so this step consumes only BEGIN or '{'.
  Next();
}

std::string RcCursor::ExpectString(const char *what) {
  if (Peek().kind != RcTokKind::String) Expected(what);
  // Each piece is decoded before joining, so an escape cannot run into the next literal: "\x4" "1"
  // gives byte 4 and then '1', not 'A'.
  std::string out = DecodeRcString(Next());
  while (Peek().kind == RcTokKind::String) out += DecodeRcString(Next());
  return out;
}

std::string RcCursor::Describe(const RcToken &t) {
  switch (t.kind) {
    case RcTokKind::End:
      return "end of file";
    case RcTokKind::String:
      return "string \"" + (t.text.size() > 40 ? t.text.substr(0, 40) + "..." : t.text) + "\"";
    default:
      return "'" + (t.text.size() > 40 ? t.text.substr(0, 40) + "..." : t.text) + "'";
  }
}

void RcCursor::FailHere(const std::string &message) const {
  RcFail(Peek().where, message);
}

void RcCursor::Expected(const std::string &what) const {
  FailHere("expected " + what + ", found " + Describe(Peek()));
}

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t Utf8Length(const std::string &s, size_t i) {
  const unsigned char b0 = static_cast<unsigned char>(s[i]);
  size_t len;
  uint32_t cp;
  // C0 and C1 could only begin overlong forms, and F5 upward would exceed U+10FFFF, so they fail
  // here together with stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, surrogates and values past U+10FFFF: E0 80 80 has the right shape but
  // decodes to 0, below 0x800.
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return len;
}

}  // namespace

std::string DecodeRcString(const RcToken &t) {
  const std::string &raw = t.text;
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c == '"') {  // the lexer only lets doubled quotes through
      out.push_back('"');
      // Steps over both quotes of the pair after writing one.
      i += 2;
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      if (!t.utf8) RcFail(t.where, "non-ASCII text needs #pragma code_page(65001)");
      size_t len = Utf8Length(raw, i);
      if (len == 0) RcFail(t.where, "invalid UTF-8 in string");
      out.append(raw, i, len);
      i += len;
      continue;
    }
    if (c == '\0') RcFail(t.where, "NUL character in string");
    if (c != '\\') {
      out.push_back(c);
      ++i;
      continue;
    }
    // The lexer never ends a string's raw text with a lone backslash.
    const char e = raw[i + 1];
    i += 2;
    int value = -1;
    switch (e) {
      case 'n':
        value = '\n';
        break;
      case 't':
        value = '\t';
        break;
      case 'r':
        value = '\r';
        break;
      case 'a':
        value = '\a';
        break;
      case 'b':
        value = '\b';
        break;
      case 'f':
        value = '\f';
        break;
      case 'v':
        value = '\v';
        break;
      case '\\':
        value = '\\';
        break;
      case '"':
        value = '"';
        break;
      case 'x': {
        value = 0;
        int digits = 0;
        // Stops after two digits, so \x414 is 'A' followed by a plain '4'.
        while (digits < 2 && i < raw.size() && HexDigitValue(raw[i]) >= 0) {
          value = value * 16 + HexDigitValue(raw[i++]);
          ++digits;
        }
        if (digits == 0) RcFail(t.where, "\\x escape without hex digits");
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          value = e - '0';
          for (int digits = 1; digits < 3 && i < raw.size() && raw[i] >= '0' && raw[i] <= '7';
               ++digits) {
            value = value * 8 + (raw[i++] - '0');
          }
          break;
        }
        char msg[64];
        snprintf(msg, sizeof msg, "unknown escape sequence '\\%c'", e);
        RcFail(t.where, msg);
    }
    // Numeric escapes can produce zero too, so \0 and \x00 are both caught here.
    if (value == 0) RcFail(t.where, "NUL character in string");
    if (value > 0x7F) RcFail(t.where, "escape beyond ASCII; write the character as UTF-8");
    out.push_back(static_cast<char>(value));
  }
  return out;
}
