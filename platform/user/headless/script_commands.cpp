// Carrying out one script command on the active dialog.
#include <windows.h>

#include <string>

#include "backend.h"
#include "headless/escape.h"
#include "headless/script_driver.h"
#include "input.h"

namespace {

using Print = std::function<void(const std::string &)>;

// Words a result for the transcript. Most results explain themselves; a wrong kind of control
// leaves the first switch, and the second words it by what the command needed.
std::string Describe(QvInputResult r, QvScriptOp op, int id, const std::string &text) {
  std::string ctl = std::to_string(id);
  switch (r) {
    case QvInputDone:
      return "";
    case QvInputNoWindow:
      return "no control " + ctl;
    case QvInputDisabled:
      return "control " + ctl + " is disabled";
    case QvInputHidden:
      return "control " + ctl + " is hidden";
    case QvInputReadOnly:
      return "edit " + ctl + " is read-only";
    case QvInputNoEntry:
      return "combo box " + ctl + " has no entry " + QvQuote(text);
    case QvInputNoCloseBox:
      return "the dialog has no close box";
    case QvInputWrongKind:
      break;
  }
  switch (op) {
    case QvScriptOp::Click:
      return "control " + ctl + " is not a button";
    case QvScriptOp::Type:
    case QvScriptOp::Paste:
      return "control " + ctl + " is not an edit";
    case QvScriptOp::Choose:
      return "control " + ctl + " is not a combo box";
    case QvScriptOp::Focus:
      return "control " + ctl + " cannot take the focus";
    // The remaining commands name no kind of control they expect, so the general result text has
    // to do.
    default:
      return QvInputResultText(r);
  }
}

// Prints one line such as ctl 3 "Save" enabled=1 checked=0, or nothing when the window's data
// cannot be read.
void ShowControl(HWND control, const Print &print) {
  QvWindowInfo info;
  if (!QvGetWindowInfo(control, &info)) return;
  print("ctl " + std::to_string(info.id) + " " + QvQuote(info.text) +
        " enabled=" + (info.enabled ? "1" : "0") + " checked=" + std::to_string(info.check));
}

}  // namespace

// Commands that concern the whole dialog or a list of controls finish inside the first switch;
// those acting on a single control go on below it and share one lookup and one error report. A
// failure is only printed, as in "error 12: no control 7", and nothing is returned to the caller.
void QvRunScriptCommand(const QvScriptCommand &c, int line, HWND active, const Print &print) {
  auto fail = [&](const std::string &why) { print("error " + std::to_string(line) + ": " + why); };
  switch (c.op) {
    case QvScriptOp::Nothing:
      return;
    case QvScriptOp::ShowAll:
      for (HWND child : QvGetChildren(active)) {
        QvWindowInfo info;
        // Controls with the id -1 are left out, since a script could not tell them apart by
        // number.
        if (QvGetWindowInfo(child, &info) && info.id != -1) ShowControl(child, print);
      }
      return;
    case QvScriptOp::Show:
      // Controls appear in the order the command lists them, and a missing one gets its own error
      // without stopping the rest.
      for (int id : c.ids) {
        HWND control = GetDlgItem(active, id);
        if (control)
          ShowControl(control, print);
        else
          fail("no control " + std::to_string(id));
      }
      return;
    case QvScriptOp::KeyEnter:
    case QvScriptOp::KeyEscape: {
      QvInputResult r = QvUserKey(active, c.op == QvScriptOp::KeyEnter ? VK_RETURN : VK_ESCAPE);
      // Handled apart from Describe, which would name a control number, while a key command has
      // none to give.
      if (r == QvInputDisabled)
        fail(std::string("the button for ") + (c.op == QvScriptOp::KeyEnter ? "enter" : "escape") +
             " is disabled");
      else if (r != QvInputDone)
        fail(QvInputResultText(r));
      return;
    }
    case QvScriptOp::Close: {
      QvInputResult r = QvUserClose(active);
      // The 0 and the empty text are placeholders, as closing involves neither a control nor an
      // entry.
      if (r != QvInputDone) fail(Describe(r, c.op, 0, ""));
      return;
    }
    default:
      break;
  }
  // A command without ids looks up control 0 and normally ends in the "no control" error.
  int id = c.ids.empty() ? 0 : c.ids[0];
  HWND control = GetDlgItem(active, id);
  // Stays like this when the lookup fails, so a missing control is reported through the same path
  // as a refused action.
  QvInputResult r = QvInputNoWindow;
  if (control) {
    switch (c.op) {
      case QvScriptOp::Click:
        r = QvUserClick(control);
        break;
      case QvScriptOp::Focus:
        r = QvUserFocus(control);
        break;
      case QvScriptOp::Type:
        r = QvUserType(control, c.text.c_str());
        break;
      case QvScriptOp::Paste:
        r = QvUserPaste(control, c.text.c_str());
        break;
      case QvScriptOp::Choose:
        // Disabled or wrong kind take precedence over a missing entry (-1).
        r = QvUserChoose(control, QvFindComboEntry(control, c.text.c_str()));
        break;
      default:
        break;
    }
  }
  // The text matters only for a missing combo box entry, where the message quotes what was
  // searched for.
  if (r != QvInputDone) fail(Describe(r, c.op, id, c.text));
}
