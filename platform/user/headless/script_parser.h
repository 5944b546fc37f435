// One line of a UI script:
//
//   click ID | focus ID            a button / the keyboard focus
//   type ID TEXT | paste ID TEXT   select all of edit ID, then type (a
//                                  character at a time) or paste TEXT
//   choose ID TEXT                 pick the entry TEXT of combo box ID
//   key enter | key escape | close
//   show ID ... | show all
//
// An ID is decimal or a control name (a C identifier such as IDC_WRITE_EPROM)
// that `names` turns into its number; a name it does not know makes the line
// malformed ("unknown control NAME"). TEXT is the rest of the line with its outer blanks
// removed, taken literally ('#' included), or a C-quoted string ("...", with
// \" \\ \n \t \r \xHH) for texts with outer blanks or a leading quote; it
// may be empty. A line that is blank or whose first non-blank character is
// '#' does nothing; elsewhere '#' after a blank starts a comment, except
// inside TEXT.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class QvScriptOp {
  Nothing,  // blank line or comment
  Click,
  Type,
  Paste,
  Choose,
  Focus,
  KeyEnter,
  KeyEscape,
  Close,
  Show,
  ShowAll,
};

struct QvScriptCommand {
  QvScriptOp op = QvScriptOp::Nothing;
  std::vector<int> ids;  // one for the control actions; one or more for Show
  std::string text;      // Type, Paste, Choose
};

// The number a control name stands for; false when the name is unknown.
using QvControlNames = std::function<bool(const std::string &name, int *id)>;

// Parses one line (without its newline; a trailing '\r' is ignored).
// Returns false with the reason when the line is malformed. Without `names`
// no name is known.
bool QvParseScriptLine(const std::string &line, QvScriptCommand *command, std::string *why,
                       const QvControlNames &names = nullptr);
