// A read position in a token list, with the small vocabulary every part of
// the compiler parses with. Past the last token it yields an End token at
// `endWhere`, so callers never read out of bounds.
#pragma once

#include <string>
#include <vector>

#include "rc_lexer.h"

class RcCursor {
 public:
  RcCursor(const std::vector<RcToken> *tokens, RcLocation endWhere);

  const RcToken &Peek(size_t ahead = 0) const;
  const RcToken &Next();
  bool AtEnd() const { return Peek().kind == RcTokKind::End; }

  bool AcceptPunct(const char *p);
  bool AcceptIdent(const char *word);
  void ExpectPunct(const char *p);
  // BEGIN or '{' / END or '}'.
  bool AtBegin() const;
  bool AtBlockEnd() const;
  void ExpectBegin();
  // A string, adjacent strings joined, escapes resolved (UTF-8 bytes).
  std::string ExpectString(const char *what);

  // "found 'X'" / "found end of file" for messages.
  static std::string Describe(const RcToken &t);
  [[noreturn]] void FailHere(const std::string &message) const;
  [[noreturn]] void Expected(const std::string &what) const;

 private:
  const std::vector<RcToken> *tokens_;
  size_t pos_ = 0;
  RcToken end_;
};

// The bytes of a string token: C escapes (\n \t \r \a \b \f \v \\ \" \xHH
// with at most two digits, octal with at most three), and "" for a quote.
// Escapes above 0x7F, NUL, unknown escapes and malformed UTF-8 are errors,
// and so is non-ASCII text in a string not marked utf8 (see RcToken).
std::string DecodeRcString(const RcToken &t);
