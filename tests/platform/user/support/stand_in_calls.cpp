/*
 * Forwards the dialog tests' calls to the Qv backend. ReadControl fills its output only when the
 * window can be queried, and LeftNothingBehind wants both no children and a dead handle.
 */
#include "support/dialog_calls.h"

#include "backend.h"

namespace uitest {

INT_PTR RunTemplateDialog(const QvDialogTemplate *dialog, HWND owner, DLGPROC proc, LPARAM param) {
  return QvDialogBoxTemplate(dialog, owner, proc, param);
}

bool ReadControl(HWND control, ControlState *out) {
  QvWindowInfo info;
  if (!QvGetWindowInfo(control, &info)) return false;
  out->text = info.text;
  out->enabled = info.enabled;
  out->check = info.check;
  return true;
}

void SettleProgramCall() {
  QvDispatchPosted();
}

bool LeftNothingBehind(HWND dialog) {
  return QvGetChildren(dialog).empty() && !IsWindow(dialog);
}

}  // namespace uitest
