/*
 * Turns a script and the headers it includes into one flat list of tokens with directives carried
 * out and macros expanded. ProcessText lexes a file and hands each directive line to Directive,
 * which may recurse through Include; tokens in live code go to Emit, which expands them into the
 * output. Macros, #undef'd names, the code page and the once-list are shared by all the files of a
 * run, whereas #if nesting belongs to one file. After the last token, macros with integer values
 * are gathered. Errors are thrown and end the run, except while gathering those values.
 */
#include "rc_preprocessor.h"

#include <strings.h>
#include <sys/stat.h>

#include <stdio.h>

#include <map>
#include <set>

#include "rc_constants.h"
#include "rc_cursor.h"
#include "rc_expr.h"

namespace {

// The script is depth 0 and a header at depth 17 is refused, so a header that includes itself
// without a guard stops here.
const int kMaxIncludeDepth = 16;
// Bounds the recursion of Emit through chains of macros that name one another.
const int kMaxExpansionDepth = 64;
const size_t kMaxTokens = 128u << 10;  // a runaway macro stops here, not in the allocator
const off_t kMaxFileSize = 16 << 20;

// Headers of the Windows SDK that scripts include for the style names.
const char *const kSystemHeaders[] = {"windows.h",  "winres.h", "winresrc.h", "winuser.h",
                                      "winuser.rh", "winnt.h",  "winnt.rh",   "winver.h",
                                      "commctrl.h", "afxres.h", "dlgs.h",     "winbase.h"};
// The ones that also define IDC_STATIC.
const char *const kStaticIdHeaders[] = {"winres.h", "afxres.h"};

// Compares the last path component and ignores case, so sdk/Windows.h matches windows.h.
template <size_t N>
bool InList(const std::string &name, const char *const (&list)[N]) {
  const size_t slash = name.find_last_of('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  for (const char *h : list) {
    if (strcasecmp(base.c_str(), h) == 0) return true;
  }
  return false;
}

// The body is kept unexpanded; names in it are looked up at each use, so a macro may refer to one
// defined later.
struct Macro {
  bool functionLike = false;
  std::vector<RcToken> body;
};

// For #if 0, #elif 1, #else, `active` goes false, true, false; `taken` turns true at the #elif and
// keeps the #else dead.
struct Conditional {
  RcLocation where;
  bool parentActive;
  bool active;  // the current branch is live
  bool taken;   // some branch of this #if was live
  bool seenElse;
};

class Preprocessor {
 public:
  Preprocessor(const std::vector<std::string> &includeDirs, const RcFileReader &reader)
      : includeDirs_(includeDirs), reader_(reader) {
    // RC_INVOKED is predefined as 1, so headers can tell a resource compiler from a C++ one.
    RcToken one;
    one.kind = RcTokKind::Number;
    one.text = "1";
    macros_["RC_INVOKED"].body.push_back(one);
  }

  RcPreprocessed Run(const std::string &scriptPath) {
    scriptDir_ = RcDirName(scriptPath);
    std::string text, why;
    if (!reader_(scriptPath, &text, &why)) {
      throw RcError(RcLocation{Name(scriptPath), 0}, "cannot read script: " + why);
    }
    const char *name = Name(scriptPath);
    out_.files.push_back(scriptPath);
    // "a" newline "b" has one newline plus an unfinished line, so 2; "a" newline gives 1. Empty
    // text gives 0, which is raised to 1 below.
    int lines = text.empty() || text.back() == '\n' ? 0 : 1;  // the last line's number
    for (char c : text) lines += c == '\n';
    out_.end = RcLocation{name, lines > 0 ? lines : 1};
    ProcessText(text, name, 0);
    // Runs after the last directive, so the values are those in force at the end of the script,
    // and before out_ is moved away.
    CollectNames();
    return std::move(out_);
  }

 private:
  // Token locations hold plain pointers to these names. Each string has its own allocation, so the
  // pointers survive growth of the vector and the move of out_ to the caller.
  const char *Name(const std::string &path) {
    out_.names.push_back(std::make_unique<std::string>(path));
    return out_.names.back()->c_str();
  }

  void ProcessText(const std::string &text, const char *file, int depth) {
    const std::vector<RcToken> tokens = LexRc(text, file);
    // Local to the call, so an #if has to be closed in the file that opened it.
    std::vector<Conditional> conds;
    for (size_t i = 0; i < tokens.size();) {
      const RcToken &t = tokens[i];
      const bool active = conds.empty() || conds.back().active;
      // A # elsewhere on a line is an ordinary token. Line splices were removed by the lexer, so a
      // continued directive is still one line here.
      if (t.bol && t.IsPunct("#")) {
        size_t j = i + 1;
        while (j < tokens.size() && !tokens[j].bol) ++j;
        std::vector<RcToken> line(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                  tokens.begin() + static_cast<std::ptrdiff_t>(j));
        Directive(t, line, conds, file, depth);
        i = j;
        continue;
      }
      // Tokens of a dead branch are dropped unseen, and Bad ones among them raise no error; Emit
      // reports those in live code.
      if (active) Emit(t, &out_.tokens);
      ++i;
    }
    if (!conds.empty()) RcFail(conds.back().where, "unterminated #if");
  }

  // Conditional directives are tracked in dead code too, or a nested #endif would close the wrong
  // #if. The others take effect in live code alone.
  void Directive(const RcToken &hash, const std::vector<RcToken> &line,
                 std::vector<Conditional> &conds, const char *file, int depth) {
    const bool active = conds.empty() || conds.back().active;
    if (line.empty()) return;  // the null directive
    const RcToken &d = line[0];
    // A directive that does not start with a word gets an empty name and, in live code, ends as
    // unknown.
    const std::string name = d.kind == RcTokKind::Ident ? d.text : "";
    if (name == "if" || name == "ifdef" || name == "ifndef") {
      Conditional c{hash.where, active, false, false, false};
      // Inside a dead branch the condition is not evaluated. parentActive then keeps the #elif and
      // #else branches of this #if dead as well.
      if (active) c.active = Condition(name, line);
      c.taken = c.active;
      conds.push_back(c);
      return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
      if (conds.empty()) RcFail(hash.where, "#" + name + " without #if");
      Conditional &c = conds.back();
      if (name == "endif") {
        conds.pop_back();
        return;
      }
      if (c.seenElse) RcFail(hash.where, "#" + name + " after #else");
      if (name == "else") {
        c.seenElse = true;
        c.active = c.parentActive && !c.taken;
      } else {
        // The order matters: once a branch was taken, or the parent is dead, the expression is not
        // evaluated and a fault in it goes unreported.
        c.active = c.parentActive && !c.taken && Condition("if", line);
      }
      c.taken = c.taken || c.active;
      return;
    }
    if (!active) return;
    if (name == "define") {
      Define(line);
    } else if (name == "undef") {
      if (line.size() < 2 || line[1].kind != RcTokKind::Ident) {
        RcFail(d.where, "expected a macro name after #undef");
      }
      macros_.erase(line[1].text);
      // Built-in names live in a constant table, not in macros_, so erasing is not enough to hide
      // one; this set does it for Builtin.
      if (FindRcConstant(line[1].text.c_str()) != nullptr) undefinedBuiltins_.insert(line[1].text);
    } else if (name == "include") {
      Include(line, file, depth);
    } else if (name == "pragma") {
      Pragma(line, file);
    } else if (name == "error") {
      std::string msg;
      for (size_t k = 1; k < line.size(); ++k) {
        if (k > 1 && line[k].spaceBefore) msg += ' ';
        // The lexer stripped the quotes, so they are put back for the message.
        msg += line[k].kind == RcTokKind::String ? "\"" + line[k].text + "\"" : line[k].text;
      }
      RcFail(d.where, "#error " + msg);
    } else if (name == "line" || name == "warning") {
      // Nothing to do: locations stay physical, warnings are for other tools.
    } else {
      RcFail(d.where, "unknown directive #" + d.text);
    }
  }

  bool Condition(const std::string &kind, const std::vector<RcToken> &line) {
    const RcToken &d = line[0];
    if (kind == "ifdef" || kind == "ifndef") {
      if (line.size() < 2 || line[1].kind != RcTokKind::Ident) {
        RcFail(d.where, "expected a macro name after #" + kind);
      }
      const bool defined = IsDefined(line[1].text);
      return kind == "ifdef" ? defined : !defined;
    }
    // `defined X` and `defined(X)` first, then macros.
    std::vector<RcToken> resolved;
    // Has to precede expansion: with #define A 5, defined(A) would otherwise turn into defined(5).
    for (size_t k = 1; k < line.size(); ++k) {
      if (!line[k].IsIdent("defined")) {
        resolved.push_back(line[k]);
        continue;
      }
      const bool paren = k + 1 < line.size() && line[k + 1].IsPunct("(");
      // With parentheses the name is two tokens after `defined`, without them one. Setting k at
      // the end of the loop body skips what was used, closing parenthesis included.
      const size_t at = k + (paren ? 2 : 1);
      if (at >= line.size() || line[at].kind != RcTokKind::Ident ||
          (paren && (at + 1 >= line.size() || !line[at + 1].IsPunct(")")))) {
        RcFail(line[k].where, "malformed 'defined'");
      }
      RcToken n = line[k];
      n.kind = RcTokKind::Number;
      n.text = IsDefined(line[at].text) ? "1" : "0";
      resolved.push_back(n);
      k = at + (paren ? 1 : 0);
    }
    std::vector<RcToken> expanded;
    // Goes through the same Emit as script text, so the rules on recursion, function-like macros
    // and Bad tokens hold here too.
    for (const RcToken &t : resolved) Emit(t, &expanded);
    if (expanded.empty()) RcFail(d.where, "#" + d.text + " without an expression");
    for (const RcToken &t : expanded) {
      if (t.kind == RcTokKind::String) RcFail(t.where, "string in #if expression");
    }
    RcCursor c(&expanded, expanded.back().where);
    const int64_t v = RcEvalPreprocessor(c);
    // Refuses leftovers, as in #if 1 2.
    if (!c.AtEnd()) c.Expected("end of #" + d.text + " expression");
    return v != 0;
  }

  // A second #define of a name silently replaces the first.
  void Define(const std::vector<RcToken> &line) {
    if (line.size() < 2 || line[1].kind != RcTokKind::Ident) {
      RcFail(line[0].where, "expected a macro name after #define");
    }
    const RcToken &n = line[1];
    if (n.text == "defined") RcFail(n.where, "'defined' cannot be a macro name");
    Macro m;
    size_t k = 2;
    // As in C, the blank decides: #define A(x) is function-like, #define A (1) is a plain macro
    // with the body (1). A function-like one is still recorded, so #ifdef sees it; using it is an
    // error.
    if (k < line.size() && line[k].IsPunct("(") && !line[k].spaceBefore) {
      m.functionLike = true;  // parameters and body are never used
    } else {
      for (; k < line.size(); ++k) {
        // Reported at the definition, even if the macro is not used later.
        if (line[k].kind == RcTokKind::Bad) RcFail(line[k].where, line[k].error);
        if (line[k].IsPunct("##") || line[k].IsPunct("#")) {
          RcFail(line[k].where, "'" + line[k].text + "' in a macro is not supported");
        }
        m.body.push_back(line[k]);
      }
    }
    macros_[n.text] = std::move(m);
  }

  // A quoted name is looked up beside the including file, then beside the main script, then in the
  // include directories; a name in <> in the include directories alone.
  void Include(const std::vector<RcToken> &line, const char *file, int depth) {
    const RcLocation where = line[0].where;
    std::string header;
    bool quoted = false;
    if (line.size() >= 2 && line[1].kind == RcTokKind::String) {
      header = line[1].text;
      quoted = true;
    } else if (line.size() >= 2 && line[1].IsPunct("<")) {
      size_t k = 2;
      // The name was split into tokens and is joined again, each gap becoming one blank; k > 2
      // drops a blank right after the <.
      for (; k < line.size() && !line[k].IsPunct(">"); ++k) {
        if (line[k].spaceBefore && k > 2) header += ' ';
        header += line[k].text;
      }
      if (k == line.size()) RcFail(where, "missing '>' in #include");
    } else {
      RcFail(where, "expected \"file\" or <file> after #include");
    }
    if (header.empty()) RcFail(where, "empty file name in #include");
    for (char &ch : header) {
      if (ch == '\\') ch = '/';
    }
    // <windows.h> is answered from the built-in table without a search. A quoted name is searched
    // first, so a project's own file of that name wins; the check after the loop is the fallback.
    if (!quoted && InList(header, kSystemHeaders)) {
      SystemHeader(header);
      return;
    }
    std::vector<std::string> dirs;
    if (quoted) {
      dirs.push_back(RcDirName(file));
      dirs.push_back(scriptDir_);
    }
    dirs.insert(dirs.end(), includeDirs_.begin(), includeDirs_.end());
    std::string text, why, lastWhy = "not found";
    for (const std::string &dir : dirs) {
      const std::string path = header[0] == '/' ? header : RcJoinPath(dir, header);
      if (!reader_(path, &text, &why)) {
        // Keeps a reason such as "not a regular file" from being hidden by a plain miss in a later
        // directory.
        if (why != "not found") lastWhy = why;
        continue;
      }
      if (onceFiles_.count(path) != 0) return;
      if (depth + 1 > kMaxIncludeDepth) RcFail(where, "#include nested too deeply");
      // Recorded before the file is processed, so the list follows the order of inclusion.
      out_.files.push_back(path);
      ProcessText(text, Name(path), depth + 1);
      return;
    }
    if (InList(header, kSystemHeaders)) {
      SystemHeader(header);
      return;
    }
    RcFail(where, "cannot open include file '" + header + "': " + lastWhy);
  }

  void Pragma(const std::vector<RcToken> &line, const char *file) {
    if (line.size() >= 2 && line[1].IsIdent("once")) {
      onceFiles_.insert(file);
      return;
    }
    if (line.size() < 2 || !line[1].IsIdent("code_page")) return;  // others: not ours
    if (line.size() != 5 || !line[2].IsPunct("(") || !line[4].IsPunct(")")) {
      RcFail(line[1].where, "malformed #pragma code_page");
    }
    if (line[3].IsIdent("DEFAULT")) {
      utf8_ = false;
    } else if (line[3].kind == RcTokKind::Number) {
      utf8_ = RcNumberValue(line[3]) == 65001;
    } else {
      RcFail(line[3].where, "malformed #pragma code_page");
    }
  }

  // A system header is never read: it makes the built-in names defined,
  // as if it held a #define for each.
  void SystemHeader(const std::string &header) {
    systemNames_ = true;
    // Once set it stays set: including windows.h after afxres.h does not take IDC_STATIC away.
    staticIdName_ = staticIdName_ || InList(header, kStaticIdHeaders);
  }

  // The built-in name `name` stands for, unless no system header defined it
  // or it was #undef'd since.
  const RcConstant *Builtin(const std::string &name) const {
    if (!systemNames_) return nullptr;
    const RcConstant *k = FindRcConstant(name.c_str());
    // Names that are not in windows.h also need one of the headers in kStaticIdHeaders.
    if (k == nullptr || (!k->inWindowsH && !staticIdName_)) return nullptr;
    return undefinedBuiltins_.count(name) != 0 ? nullptr : k;
  }

  bool IsDefined(const std::string &name) const {
    return macros_.count(name) != 0 || Builtin(name) != nullptr;
  }

  // A built-in name's value as tokens at `use`: N, or (-N) for a negative one.
  void EmitBuiltin(const RcConstant &k, const RcToken &use, std::vector<RcToken> *out) {
    // Copying the use keeps its location, so errors point at the script and not at a table. A
    // number token has no sign, hence four tokens for -1: (, -, 1, ). The parentheses keep the
    // value whole inside a larger expression.
    RcToken t = use;
    t.bol = false;
    auto push = [&](RcTokKind kind, std::string text) {
      // Checked for each token pushed, as a negative value adds four.
      if (out->size() >= kMaxTokens) RcFail(use.where, "script too large after macro expansion");
      t.kind = kind;
      t.text = std::move(text);
      out->push_back(t);
    };
    if (k.value >= 0) {
      push(RcTokKind::Number, std::to_string(k.value));
      return;
    }
    push(RcTokKind::Punct, "(");
    push(RcTokKind::Punct, "-");
    push(RcTokKind::Number, std::to_string(-k.value));
    push(RcTokKind::Punct, ")");
  }

  // Appends `t` to `out` with macros expanded. A macro is not expanded again
  // inside its own expansion, as in C.
  void Emit(RcToken t, std::vector<RcToken> *out) {
    if (t.kind == RcTokKind::Bad) RcFail(t.where, t.error);
    if (t.kind == RcTokKind::Ident) {
      // The script's own macros are looked up first and so override a built-in name.
      auto it = macros_.find(t.text);
      if (it == macros_.end()) {
        if (const RcConstant *k = Builtin(t.text)) {
          EmitBuiltin(*k, t, out);
          return;
        }
      } else if (!Expanding(&it->second)) {
        if (it->second.functionLike) {
          RcFail(t.where, "function-like macro '" + t.text + "' is not supported");
        }
        if (expanding_.size() >= kMaxExpansionDepth) {
          RcFail(t.where, "macro expansion nested too deeply");
        }
        // Popped after the body. If Emit throws in between, the entry stays, which matters to
        // CollectNames alone, as it carries on after an error.
        expanding_.push_back(&it->second);
        for (const RcToken &body : it->second.body) {
          RcToken b = body;
          // Body tokens take the place of use as their location, so an error names the line the
          // macro was used on, not its #define.
          b.where = t.where;
          b.bol = false;
          Emit(std::move(b), out);
        }
        expanding_.pop_back();
        return;
      }
    }
    if (out->size() >= kMaxTokens) RcFail(t.where, "script too large after macro expansion");
    // Set when the string is output: one that comes from a macro gets the code page in force at
    // the use, not at the #define.
    if (t.kind == RcTokKind::String) t.utf8 = utf8_;
    out->push_back(std::move(t));
  }

  // The macros that expand to an integer expression, with their values;
  // anything else (include guards, strings, names left unexpanded) is not a
  // name a script can use, and is left out quietly.
  void CollectNames() {
    // The map is sorted, so the names come out in alphabetical order.
    for (const auto &entry : macros_) {
      if (entry.first == "RC_INVOKED" || entry.second.functionLike || entry.second.body.empty())
        continue;
      // A fault in one macro, such as a body that calls a function-like macro, drops that name and
      // must not fail a script that compiled.
      try {
        std::vector<RcToken> expanded;
        for (const RcToken &t : entry.second.body) Emit(t, &expanded);
        bool arithmetic = !expanded.empty();
        for (const RcToken &t : expanded)
          arithmetic = arithmetic && (t.kind == RcTokKind::Number || t.kind == RcTokKind::Punct);
        if (!arithmetic) continue;
        RcCursor c(&expanded, expanded.back().where);
        const int32_t value = RcEvalScript(c);
        // Tokens left over mean the body was no single expression, as in #define PAIR 1, 2.
        if (c.AtEnd()) out_.integerNames.emplace_back(entry.first, value);
      } catch (const RcError &) {
        // Left in place, the entries would make Expanding treat those macros as still open, and
        // later names that refer to them would be lost.
        expanding_.clear();  // the failed expansion stopped half-way
      }
    }
  }

  // Compares addresses, which identify a macro because map entries do not move and nothing is
  // defined during an expansion.
  bool Expanding(const Macro *m) const {
    for (const Macro *e : expanding_) {
      if (e == m) return true;
    }
    return false;
  }

  const std::vector<std::string> &includeDirs_;
  const RcFileReader &reader_;
  std::string scriptDir_;
  std::map<std::string, Macro> macros_;
  std::vector<const Macro *> expanding_;  // macros being expanded, innermost last
  std::set<std::string> onceFiles_;
  bool systemNames_ = false;   // a system header was included
  bool staticIdName_ = false;  // ... one that defines IDC_STATIC
  std::set<std::string> undefinedBuiltins_;
  bool utf8_ = false;
  RcPreprocessed out_;
};

}  // namespace

// Returns the whole file or false with a reason. The exact text "not found" is part of the
// contract: Include and the icon search compare against it to tell a plain miss from a real
// problem. On a read error `content` may hold partial data.
bool RcReadDiskFile(const std::string &path, std::string *content, std::string *why) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    *why = "not found";
    return false;
  }
  // Tested before opening, since opening a named pipe could block the build.
  if (!S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    return false;
  }
  if (st.st_size > kMaxFileSize) {
    *why = "larger than 16 MiB";
    return false;
  }
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *why = "cannot open";
    return false;
  }
  content->assign(static_cast<size_t>(st.st_size), '\0');
  // The size comes from stat, so a file that has shrunk since gives a short read and fails. An
  // empty file skips the read and succeeds.
  const size_t got = content->empty() ? 0 : fread(&(*content)[0], 1, content->size(), f);
  const bool ok = got == content->size() && ferror(f) == 0;
  fclose(f);
  if (!ok) *why = "read error";
  return ok;
}

// "a/b/c" gives "a/b", "/c" gives "/", and a bare "c" gives "", which RcJoinPath takes as the
// current directory.
std::string RcDirName(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

// An absolute name ignores `dir`. "inc" and "inc/" both give "inc/a.h" for a.h, without a doubled
// slash.
std::string RcJoinPath(const std::string &dir, const std::string &name) {
  if (dir.empty() || (!name.empty() && name[0] == '/')) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

RcPreprocessed PreprocessRc(const std::string &scriptPath,
                            const std::vector<std::string> &includeDirs,
                            const RcFileReader &reader) {
  return Preprocessor(includeDirs, reader).Run(scriptPath);
}
