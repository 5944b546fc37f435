// Splits a script or header into preprocessing tokens. A malformed token
// (unterminated string or comment, stray byte) becomes a Bad token carrying
// its message, reported only if it sits in live code, since skipped #if
// blocks may hold anything. Only a file of absurd size is refused at once
// (RcError), before its tokens exhaust memory.
#pragma once

#include <string>
#include <vector>

#include "rc_error.h"

enum class RcTokKind { Ident, Number, String, Punct, Bad, End };

struct RcToken {
  RcTokKind kind = RcTokKind::End;
  std::string text;  // spelling; for a String the raw text between its quotes
  RcLocation where;
  bool bol = false;          // first token on its line (directives start so)
  bool spaceBefore = false;  // white space or a comment precedes it
  bool wide = false;         // L"..." string
  // A string read after `#pragma code_page(65001)`: its non-ASCII bytes are
  // UTF-8. Without the pragma other resource compilers read such bytes in a
  // legacy code page, so non-ASCII text there is refused rather than
  // compiled differently.
  bool utf8 = false;
  std::string error;  // for Bad

  bool Is(RcTokKind k, const char *s) const { return kind == k && text == s; }
  bool IsPunct(const char *s) const { return Is(RcTokKind::Punct, s); }
  bool IsIdent(const char *s) const { return Is(RcTokKind::Ident, s); }
};

// Tokens of `text` in order, without the End token. `file` must outlive them.
std::vector<RcToken> LexRc(const std::string &text, const char *file);
