/*
 * Evaluates expressions by recursive descent straight from the cursor, without building a tree:
 * each binary level calls the next tighter one for its operands, then folds its operators from
 * left to right. Script and preprocessor expressions have separate evaluators that share
 * RcNumberValue and a nesting limit. Styles use only the script evaluator's Primary and combine
 * the terms themselves. Faults throw RcError, and parsing stops at the first token that cannot
 * continue the expression, which stays unread for the caller.
 */
#include "rc_expr.h"

#include <limits.h>

#include "hex_text.h"
#include "rc_constants.h"

uint32_t RcNumberValue(const RcToken &t) {
  const std::string &s = t.text;
  size_t end = s.size();
  // Drops up to three trailing u and l characters; neither is a hex digit, so 0x1FUL loses only UL
  // and gives 31.
  while (end > 0 &&
         (s[end - 1] == 'u' || s[end - 1] == 'U' || s[end - 1] == 'l' || s[end - 1] == 'L') &&
         s.size() - end < 3) {
    --end;
  }
  unsigned base = 10;
  size_t i = 0;
  if (end >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16, i = 2;
  } else if (end >= 2 && s[0] == '0') {
    base = 8, i = 1;
  }
  // Catches a bare 0x; a single 0 has length one and is read as decimal.
  if (i >= end && base == 16) RcFail(t.where, "invalid number '" + s + "'");
  uint64_t value = 0;
  for (; i < end; ++i) {
    const int digit = HexDigitValue(s[i]);
    const unsigned d = digit < 0 ? 99u : static_cast<unsigned>(digit);
    if (d >= base) RcFail(t.where, "invalid number '" + s + "'");
    value = value * base + d;
    // Testing after each digit keeps the 64-bit value from overflowing, however long the number
    // is.
    if (value > 0xFFFFFFFFu) RcFail(t.where, "number too large: " + s);
  }
  return static_cast<uint32_t>(value);
}

namespace {

// Nesting deeper than this is refused rather than risking the stack.
const int kMaxExprDepth = 200;

// Counts active recursion for its scope and gives the level back on return. A parenthesis costs
// two levels, one in Unary and one in Primary or Conditional, so about 100 nested pairs reach the
// limit.
struct DepthGuard {
  DepthGuard(int &depth, const RcCursor &c) : depth_(depth) {
    if (++depth_ > kMaxExprDepth) c.FailHere("expression nested too deeply");
  }
  ~DepthGuard() { --depth_; }
  int &depth_;
};

[[noreturn]] void UnknownName(const RcToken &t) {
  std::string msg = "unknown name '" + t.text + "'";
  if (FindRcConstant(t.text.c_str()) != nullptr) msg += " (missing #include <windows.h>?)";
  RcFail(t.where, msg);
}

// rc's expressions: 32-bit two's complement; unsigned arithmetic keeps
// overflow defined.
class ScriptExpr {
 public:
  explicit ScriptExpr(RcCursor &c) : c_(c) {}

  // For 1 | 2 + 4 * 2, Or holds 1 while Add returns 2 + 8, and the result is 11.
  uint32_t Or() {
    uint32_t v = Xor();
    while (c_.AcceptPunct("|")) v |= Xor();
    return v;
  }

  uint32_t Primary() {
    DepthGuard guard(depth_, c_);
    const RcToken &t = c_.Peek();
    if (t.kind == RcTokKind::Number) return RcNumberValue(c_.Next());
    if (t.IsPunct("(")) {
      c_.Next();
      uint32_t v = Or();
      c_.ExpectPunct(")");
      return v;
    }
    // NOT, BEGIN or END standing here means an operand is missing, so they get that message
    // instead of the unknown-name one.
    if (t.kind == RcTokKind::Ident && t.text != "NOT" && !t.IsIdent("BEGIN") && !t.IsIdent("END")) {
      UnknownName(t);
    }
    c_.Expected("a number");
  }

 private:
  uint32_t Xor() {
    uint32_t v = And();
    while (c_.AcceptPunct("^")) v ^= And();
    return v;
  }
  uint32_t And() {
    uint32_t v = Add();
    while (c_.AcceptPunct("&")) v &= Add();
    return v;
  }
  uint32_t Add() {
    uint32_t v = Mul();
    for (;;) {
      if (c_.AcceptPunct("+")) {
        v += Mul();
      } else if (c_.AcceptPunct("-")) {
        v -= Mul();
      } else {
        return v;
      }
    }
  }
  uint32_t Mul() {
    uint32_t v = Unary();
    for (;;) {
      const RcToken &op = c_.Peek();
      if (!op.IsPunct("*") && !op.IsPunct("/") && !op.IsPunct("%")) return v;
      RcLocation where = op.where;
      std::string o = c_.Next().text;
      uint32_t r = Unary();
      if (o == "*") {
        v *= r;
        continue;
      }
      if (r == 0) RcFail(where, "division by zero");
      // Division needs signed operands: 0xFFFFFFF9 / 2 is -7 / 2, giving -3. The lowest value
      // divided by -1 would overflow, so the quotient wraps to itself and the remainder is 0.
      const int32_t a = static_cast<int32_t>(v), b = static_cast<int32_t>(r);
      if (a == INT32_MIN && b == -1) {
        v = o == "/" ? v : 0;
      } else {
        v = static_cast<uint32_t>(o == "/" ? a / b : a % b);
      }
    }
  }
  uint32_t Unary() {
    DepthGuard guard(depth_, c_);
    if (c_.AcceptPunct("-")) return 0u - Unary();
    if (c_.AcceptPunct("~")) return ~Unary();
    return Primary();
  }

  RcCursor &c_;
  int depth_ = 0;
};

// C's #if expressions in 64 bits. `live` is false in the branch that && ||
// and ?: do not evaluate, where a division by zero is no error.
class PreprocessorExpr {
 public:
  explicit PreprocessorExpr(RcCursor &c) : c_(c) {}

  int64_t Conditional(bool live) {
    DepthGuard guard(depth_, c_);
    int64_t cond = LogicalOr(live);
    if (!c_.AcceptPunct("?")) return cond;
    // Both branches are parsed to move the cursor past them, but only the chosen one is live, so 0
    // ? 1 / 0 : 5 gives 5.
    int64_t a = Conditional(live && cond != 0);
    c_.ExpectPunct(":");
    int64_t b = Conditional(live && cond == 0);
    return cond != 0 ? a : b;
  }

 private:
  static int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }

  int64_t LogicalOr(bool live) {
    int64_t v = LogicalAnd(live);
    while (c_.AcceptPunct("||")) {
      int64_t r = LogicalAnd(live && v == 0);
      v = (v != 0 || r != 0) ? 1 : 0;
    }
    return v;
  }
  int64_t LogicalAnd(bool live) {
    int64_t v = Binary(0, live);
    while (c_.AcceptPunct("&&")) {
      int64_t r = Binary(0, live && v != 0);
      v = (v != 0 && r != 0) ? 1 : 0;
    }
    return v;
  }

  // Binary operators by precedence level, loosest first.
  int64_t Binary(int level, bool live) {
    static const char *const kLevels[][4] = {
        {"|"},        {"^"},      {"&"},          {"==", "!="}, {"<", ">", "<=", ">="},
        {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
    const int kLevelCount = sizeof(kLevels) / sizeof(kLevels[0]);
    if (level == kLevelCount) return Unary(live);
    int64_t v = Binary(level + 1, live);
    for (;;) {
      const RcToken &op = c_.Peek();
      const char *match = nullptr;
      for (const char *o : kLevels[level]) {
        if (o != nullptr && op.IsPunct(o)) match = o;
      }
      if (match == nullptr) return v;
      RcLocation where = op.where;
      std::string o = c_.Next().text;
      // The right operand comes from the tighter level only, so 10 - 4 - 3 folds to 6 and then to
      // 3.
      int64_t r = Binary(level + 1, live);
      v = Apply(o, v, r, where, live);
    }
  }

  static int64_t Apply(const std::string &o, int64_t a, int64_t b, const RcLocation &where,
                       bool live) {
    const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    if (o == "|") return Wrap(ua | ub);
    if (o == "^") return Wrap(ua ^ ub);
    if (o == "&") return Wrap(ua & ub);
    if (o == "==") return a == b;
    if (o == "!=") return a != b;
    if (o == "<") return a < b;
    if (o == ">") return a > b;
    if (o == "<=") return a <= b;
    if (o == ">=") return a >= b;
    if (o == "+") return Wrap(ua + ub);
    if (o == "-") return Wrap(ua - ub);
    if (o == "*") return Wrap(ua * ub);
    if (o == "<<" || o == ">>") {
      // Shifting by a negative count or by 64 and more is undefined in C++, so such a count never
      // reaches the shift itself.
      if (b < 0 || b > 63) {
        if (live) RcFail(where, "shift count out of range");
        return 0;
      }
      if (o == "<<") return Wrap(ua << b);
      // Complementing around an unsigned shift fills with sign bits: for -8 >> 1, ~ua is 7, the
      // shift gives 3, and ~3 is -4.
      return a >= 0 ? Wrap(ua >> b) : Wrap(~(~ua >> b));
    }
    // "/" and "%"
    if (b == 0) {
      if (live) RcFail(where, "division by zero");
      return 0;
    }
    if (a == INT64_MIN && b == -1) return o == "/" ? a : 0;
    return o == "/" ? a / b : a % b;
  }

  int64_t Unary(bool live) {
    DepthGuard guard(depth_, c_);
    if (c_.AcceptPunct("-")) return Wrap(0u - static_cast<uint64_t>(Unary(live)));
    if (c_.AcceptPunct("+")) return Unary(live);
    if (c_.AcceptPunct("~")) return Wrap(~static_cast<uint64_t>(Unary(live)));
    if (c_.AcceptPunct("!")) return Unary(live) == 0;
    const RcToken &t = c_.Peek();
    // The value is widened without sign, so 0xFFFFFFFF is 4294967295 here, while RcEvalScript
    // returns -1 for it.
    if (t.kind == RcTokKind::Number) return RcNumberValue(c_.Next());
    if (t.kind == RcTokKind::Ident) {
      c_.Next();
      return 0;
    }
    if (c_.AcceptPunct("(")) {
      int64_t v = Conditional(live);
      c_.ExpectPunct(")");
      return v;
    }
    c_.Expected("a number");
  }

  RcCursor &c_;
  int depth_ = 0;
};

}  // namespace

int32_t RcEvalScript(RcCursor &c) {
  return static_cast<int32_t>(ScriptExpr(c).Or());
}

int64_t RcEvalPreprocessor(RcCursor &c) {
  return PreprocessorExpr(c).Conditional(true);
}

uint32_t RcEvalStyle(RcCursor &c, uint32_t start) {
  uint32_t style = start;
  do {
    const bool clear = c.AcceptIdent("NOT");
    // Primary reads the term because Or would swallow the '|' between terms and fail on NOT; other
    // operators therefore need parentheses. From 0x50010000, NOT 0x10000 | 1 gives 0x50000000 and
    // then 0x50000001.
    const uint32_t bits = ScriptExpr(c).Primary();
    style = clear ? (style & ~bits) : (style | bits);
  } while (c.AcceptPunct("|"));
  return style;
}
