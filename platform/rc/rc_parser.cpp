// Top-level statements: resources, STRINGTABLE, MENU, ICON, and the
// resource kinds this compiler skips.
#include <string.h>

#include <new>
#include <set>

#include "rc_compile.h"
#include "rc_expr.h"
#include "rc_parser.h"

namespace {

const char *const kMemoryFlags[] = {"MOVEABLE",   "FIXED",       "PURE",   "IMPURE",   "PRELOAD",
                                    "LOADONCALL", "DISCARDABLE", "SHARED", "NONSHARED"};

// Resources that mean nothing to a Linux build; a well-formed one is skipped
// with a note. Unknown type names are errors, not user-defined types, so
// that a misspelt DIALOGEX cannot vanish silently.
const char *const kSkippedTypes[] = {"ACCELERATORS",
                                     "VERSIONINFO",
                                     "BITMAP",
                                     "CURSOR",
                                     "FONT",
                                     "RCDATA",
                                     "DLGINIT",
                                     "TEXTINCLUDE",
                                     "DESIGNINFO",
                                     "TOOLBAR",
                                     "AFX_DIALOG_LAYOUT",
                                     "HTML",
                                     "MESSAGETABLE",
                                     "DLGINCLUDE",
                                     "ANICURSOR",
                                     "ANIICON",
                                     "PLUGPLAY",
                                     "VXD",
                                     "MANIFEST"};

// Words that start a resource of their own; meeting one while skipping means
// the skipped resource was malformed.
const char *const kResourceWords[] = {"DIALOG", "DIALOGEX", "MENU",
                                      "MENUEX", "ICON",     "STRINGTABLE"};

// Compares exact spelling, case included, and matches identifiers alone: a quoted "MENU" is not
// the word MENU.
template <size_t N>
bool InList(const RcToken &t, const char *const (&list)[N]) {
  if (t.kind != RcTokKind::Ident) return false;
  for (const char *w : list) {
    if (t.text == w) return true;
  }
  return false;
}

// The menu's own items are at depth 1 and a POPUP at depth 16 is refused, so popups nest 15 deep.
// This also bounds the recursion of MenuItems.
const int kMaxMenuDepth = 16;

// Walks one shared cursor over the preprocessed tokens and appends what it finds to the RcScript.
// Faults leave by exception, so a method that returns has consumed its whole statement and the
// cursor stands at the next one. The script may be half filled after a throw; CompileRc clears it.
class ScriptParser {
 public:
  ScriptParser(RcCursor &c, const std::vector<std::string> &includeDirs,
               const std::string &scriptDir, const RcFileReader &reader, RcScript *out)
      : c_(c), includeDirs_(includeDirs), scriptDir_(scriptDir), reader_(reader), out_(out) {}

  // The values of these script-level statements are parsed for their syntax and then dropped.
  void Run() {
    while (!c_.AtEnd()) {
      if (c_.AcceptIdent("LANGUAGE")) {
        RcEvalScript(c_);
        c_.ExpectPunct(",");
        RcEvalScript(c_);
      } else if (c_.AcceptIdent("CHARACTERISTICS") || c_.AcceptIdent("VERSION")) {
        RcEvalScript(c_);
      } else if (c_.Peek().IsIdent("STRINGTABLE")) {
        StringTable();
      } else {
        Resource();
      }
    }
  }

 private:
  void Resource() {
    const RcToken &nameTok = c_.Peek();
    const RcLocation where = nameTok.where;
    bool numbered = true;
    int id = 0;
    std::string name;
    // Macros are already expanded, so an identifier still here had no #define that replaced it. It
    // may name a skipped resource; without a possible type after it, it is reported as an unknown
    // statement.
    if (nameTok.kind == RcTokKind::Ident) {
      numbered = false;
      name = c_.Next().text;
      if (c_.Peek().kind != RcTokKind::Ident && c_.Peek().kind != RcTokKind::Number &&
          c_.Peek().kind != RcTokKind::String) {
        RcFail(where, "unknown name or statement '" + name + "'");
      }
    } else if (nameTok.kind == RcTokKind::String) {
      numbered = false;
      name = c_.ExpectString("a resource name");
    } else if (nameTok.kind == RcTokKind::Number || nameTok.IsPunct("(") || nameTok.IsPunct("-") ||
               nameTok.IsPunct("~")) {
      // These tokens can start an expression, so an id may be written as (100+1).
      id = RcParseInRange(c_, "resource id", 0, 65535);
    } else {
      c_.Expected("a resource statement");
    }

    const RcToken &type = c_.Peek();
    // Comes before the check for a numeric name, because a skipped resource may have a textual
    // one, as in LOGO BITMAP "logo.bmp". A number or a string in the type's place marks a
    // user-defined type.
    if (InList(type, kSkippedTypes) || type.kind == RcTokKind::Number ||
        type.kind == RcTokKind::String) {
      Skip();
      return;
    }
    if (type.kind != RcTokKind::Ident) c_.Expected("a resource type");
    const std::string t = type.text;
    if (t == "MENUEX") c_.FailHere("MENUEX is not supported; use MENU");
    if (t != "DIALOG" && t != "DIALOGEX" && t != "MENU" && t != "ICON") {
      c_.FailHere("unknown resource type '" + t + "'");
    }
    // The resources kept in the tables are looked up by integer id, so a name is refused from here
    // on.
    if (!numbered) {
      RcFail(where, "resource name '" + name + "' is not a number (is it defined?)");
    }
    c_.Next();
    if (t == "DIALOG" || t == "DIALOGEX") {
      // Each kind has its own id set: dialog 100 and menu 100 can coexist, two dialogs numbered
      // 100 cannot.
      Unique(&dialogIds_, id, where, "dialog");
      RcDialog d;
      d.id = id;
      RcParseDialog(c_, t == "DIALOGEX", &d);
      out_->dialogs.push_back(std::move(d));
    } else if (t == "MENU") {
      Unique(&menuIds_, id, where, "menu");
      Menu(id);
    } else {
      Unique(&iconIds_, id, where, "icon");
      Icon(id);
    }
  }

  static void Unique(std::set<int> *ids, int id, const RcLocation &where, const char *what) {
    if (!ids->insert(id).second) {
      RcFail(where, std::string("duplicate ") + what + " id " + std::to_string(id));
    }
  }

  // The ids go into one set for the whole script, so a number repeated in a second STRINGTABLE is
  // a duplicate too. The comma between id and text is optional.
  void StringTable() {
    c_.Next();
    while (RcAcceptResourceOption(c_)) {
    }
    c_.ExpectBegin();
    while (!c_.AtBlockEnd()) {
      // Without this, a missing END would show up as a confusing error about a string id.
      if (c_.AtEnd()) c_.Expected("END");
      const RcLocation where = c_.Peek().where;
      RcString s;
      s.id = RcParseInRange(c_, "string id", 0, 65535);
      Unique(&stringIds_, s.id, where, "string");
      c_.AcceptPunct(",");
      s.text = c_.ExpectString("the string");
      out_->strings.push_back(std::move(s));
    }
    c_.Next();
  }

  // The item tree is stored flat. POPUP "File" holding one MENUITEM gives three entries: popup,
  // item, end. The outermost level adds no end entry of its own.
  void Menu(int id) {
    while (RcAcceptResourceOption(c_)) {
    }
    RcMenu m;
    m.id = id;
    c_.ExpectBegin();
    MenuItems(&m, 1);
    out_->menus.push_back(std::move(m));
  }

  // Items up to and including the END of the current level.
  void MenuItems(RcMenu *m, int depth) {
    // Each level consumes its own END below, so on return from the recursive call the cursor is at
    // the parent's next item.
    while (!c_.AtBlockEnd()) {
      if (c_.AcceptIdent("POPUP")) {
        if (depth >= kMaxMenuDepth) c_.FailHere("menus nested too deeply");
        m->items.push_back(RcMenuItem{QvMenuPopup, c_.ExpectString("the popup's text"), 0});
        NoMenuOptions();
        c_.ExpectBegin();
        MenuItems(m, depth + 1);
        // Closes the popup in the flat list; without it the items that follow would seem to belong
        // to the popup.
        m->items.push_back(RcMenuItem{QvMenuEnd, "", 0});
      } else if (c_.AcceptIdent("MENUITEM")) {
        if (c_.AcceptIdent("SEPARATOR")) {
          m->items.push_back(RcMenuItem{QvMenuSeparator, "", 0});
          // A separator has neither text nor id, and skips the option check.
          continue;
        }
        RcMenuItem item{QvMenuItem, c_.ExpectString("the item's text"), 0};
        c_.ExpectPunct(",");
        item.id = RcParseInRange(c_, "menu command id", 0, 65535);
        m->items.push_back(std::move(item));
        NoMenuOptions();
      } else {
        c_.Expected("MENUITEM, POPUP or END");
      }
    }
    c_.Next();
  }

  // Item options (GRAYED, CHECKED ...) have no place in the tables.
  void NoMenuOptions() {
    static const char *const kOptions[] = {"GRAYED",    "INACTIVE",     "CHECKED",
                                           "MENUBREAK", "MENUBARBREAK", "HELP"};
    // An option is refused with or without a comma before it. A comma followed by something else
    // is an error too, while with no comma the next token is left for the caller.
    const bool comma = c_.AcceptPunct(",");
    const RcToken &t = c_.Peek();
    if (InList(t, kOptions)) RcFail(t.where, "menu option " + t.text + " is not supported");
    if (comma) c_.Expected("a menu option");
  }

  void Icon(int id) {
    while (RcAcceptResourceOption(c_)) {
    }
    const RcToken &fileTok = c_.Peek();
    const RcLocation where = fileTok.where;
    std::string file = c_.ExpectString("the icon's file name");
    // Scripts may write paths with backslashes, which do not separate directories here.
    for (char &ch : file) {
      if (ch == '\\') ch = '/';
    }
    if (file.empty()) RcFail(where, "empty icon file name");
    // Search order: the directory of the file holding the statement, the main script's directory,
    // then the include directories as given. The first readable file wins.
    std::vector<std::string> dirs = {RcDirName(where.file), scriptDir_};
    dirs.insert(dirs.end(), includeDirs_.begin(), includeDirs_.end());
    RcIcon icon;
    icon.id = id;
    std::string why = "not found";
    bool found = false;
    for (const std::string &dir : dirs) {
      icon.path = RcJoinPath(dir, file);
      std::string w;
      if (reader_(icon.path, &icon.data, &w)) {
        found = true;
        break;
      }
      // A more telling reason, such as a file that is too large, is kept even if later directories
      // simply lack the file.
      if (w != "not found") why = w;
    }
    if (!found) RcFail(where, "cannot read icon file '" + file + "': " + why);
    // Checked before anything is stored, so an accepted icon has a directory whose images lie
    // within its data.
    const std::string bad = CheckIcoFile(icon.data);
    if (!bad.empty()) RcFail(where, "icon file '" + file + "': " + bad);
    // Has to precede the move below, which takes icon.path away.
    out_->files.push_back(icon.path);
    out_->icons.push_back(std::move(icon));
  }

  // A resource of a kind this compiler does not use: options up to a
  // balanced BEGIN ... END block, or a file name.
  void Skip() {
    const RcToken &type = c_.Next();
    const RcLocation where = type.where;
    const std::string what = type.kind == RcTokKind::Ident ? type.text : "user-defined";
    while (RcAcceptResourceOption(c_)) {
    }
    // A string straight after the options is the resource's file name and completes the statement;
    // the file is not opened.
    if (c_.Peek().kind == RcTokKind::String) {
      c_.Next();
    } else {
      // Passes over fields that stand before the block. Stopping at a string or a resource word
      // keeps a broken statement from swallowing the next resource: 1 BITMAP followed by
      // STRINGTABLE is an error, not a lost string table.
      while (!c_.AtBegin()) {
        const RcToken &t = c_.Peek();
        if (t.kind == RcTokKind::End || t.kind == RcTokKind::String || InList(t, kResourceWords)) {
          c_.Expected("BEGIN");
        }
        c_.Next();
      }
      int depth = 0;
      // The first token taken is the opening BEGIN, hence the test at the bottom. BEGIN BEGIN END
      // END runs through depths 1, 2, 1, 0.
      do {
        const RcToken &t = c_.Next();
        // Reported at the resource's type, since the end of the script would not tell which block
        // was left open.
        if (t.kind == RcTokKind::End) RcFail(where, "unterminated " + what + " block");
        if (t.IsIdent("BEGIN") || t.IsPunct("{")) ++depth;
        if (t.IsIdent("END") || t.IsPunct("}")) --depth;
      } while (depth > 0);
    }
    out_->notes.push_back(std::string(where.file) + ":" + std::to_string(where.line) +
                          ": note: skipped " + what + " resource (not used on this platform)");
  }

  RcCursor &c_;
  const std::vector<std::string> &includeDirs_;
  // Held by value, as CompileRc passes a temporary; the references beside it must outlive the
  // parser.
  const std::string scriptDir_;
  const RcFileReader &reader_;
  RcScript *out_;
  std::set<int> dialogIds_, stringIds_, menuIds_, iconIds_;
};

}  // namespace

// The location is taken before evaluation, so the error points at the start of the expression and
// not at the token after it. Both bounds are allowed values: with 0 to 65535, 65535 passes and
// 65536 fails.
int RcParseInRange(RcCursor &c, const char *what, int64_t lo, int64_t hi) {
  const RcLocation where = c.Peek().where;
  const int32_t v = RcEvalScript(c);
  if (v < lo || v > hi) {
    RcFail(where, std::string(what) + " " + std::to_string(v) + " out of range (" +
                      std::to_string(lo) + " to " + std::to_string(hi) + ")");
  }
  return v;
}

// Takes one option per call; callers loop until it returns false, so options may come in any order
// and repeat.
bool RcAcceptResourceOption(RcCursor &c) {
  if (InList(c.Peek(), kMemoryFlags)) {
    c.Next();
    return true;
  }
  if (c.AcceptIdent("LANGUAGE")) {
    RcEvalScript(c);
    c.ExpectPunct(",");
    RcEvalScript(c);
    return true;
  }
  if (c.AcceptIdent("CHARACTERISTICS") || c.AcceptIdent("VERSION")) {
    RcEvalScript(c);
    return true;
  }
  return false;
}

// Turns exceptions into a result: `ok` is set after the whole script has parsed, otherwise `error`
// is filled and the script is emptied, so a caller cannot emit half a table.
RcCompileResult CompileRc(const std::string &path, const std::vector<std::string> &includeDirs,
                          const RcFileReader &reader) {
  RcCompileResult result;
  try {
    // Must stay alive until parsing ends: the cursor points at its tokens, and their locations
    // point at file names it owns.
    RcPreprocessed pp = PreprocessRc(path, includeDirs, reader);
    result.script.files = pp.files;
    result.script.names = pp.integerNames;
    RcCursor c(&pp.tokens, pp.end);
    ScriptParser(c, includeDirs, RcDirName(path), reader, &result.script).Run();
    result.ok = true;
  } catch (const RcError &e) {
    result.error = e.what();
    result.script = RcScript();
  } catch (const std::bad_alloc &) {
    result.error = path + ": out of memory";
    result.script = RcScript();
  }
  return result;
}
