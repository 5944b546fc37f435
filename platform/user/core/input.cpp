// User actions from a backend or the script driver (see input.h).
#include "input.h"

#include <string.h>

#include <algorithm>

#include "controls/controls.h"
#include "core/window.h"

namespace qvu {
namespace {

QvInputResult CanAct(HWND h) {
  if (!Find(h)) return QvInputNoWindow;
  // A dialog that has ended takes no more input, even before it is gone.
  if (WindowPtr root = Find(RootOf(h)))
    if (root->kind == QvKindDialog && root->dialog.ended) return QvInputNoWindow;
  if (!VisibleChain(h)) return QvInputHidden;
  if (!EnabledChain(h)) return QvInputDisabled;
  return QvInputDone;
}

QvInputResult CanType(HWND h) {
  QvInputResult r = CanAct(h);
  if (r != QvInputDone) return r;
  WindowPtr w = Find(h);
  if (w->kind != QvKindEdit) return QvInputWrongKind;
  if (w->style & ES_READONLY) return QvInputReadOnly;
  return QvInputDone;
}

bool CanTakeFocus(const Window &w) {
  switch (w.kind) {
    case QvKindEdit:
    case QvKindComboBox:
      return true;
    case QvKindButton:
      return !IsGroupBox(w);
    default:
      return false;
  }
}

// A click or a Tab moves the focus first; false when the control did not
// survive the focus notifications.
bool TakeFocus(HWND h) {
  if (GetFocus() != h) SetFocus(h);
  return IsWindow(h) != FALSE;
}

size_t Utf8Length(const char *s) {
  unsigned char lead = static_cast<unsigned char>(*s);
  size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;  // stray byte: alone
  return n;
}

// What an edit accepts from the keyboard: no control characters (Enter and
// Tab belong to the dialog), digits only with ES_NUMBER.
bool Typeable(const Window &w, const std::string &ch) {
  unsigned char c = static_cast<unsigned char>(ch[0]);
  if (c < 0x20 || c == 0x7F) return false;
  if ((w.style & ES_NUMBER) && (c < '0' || c > '9')) return false;
  return true;
}

QvInputResult SendKeyCommand(HWND dialog, int id) {
  HWND target = GetDlgItem(dialog, id);
  if (target && !IsWindowEnabled(target)) return QvInputDisabled;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(target));
  return QvInputDone;
}

QvInputResult Finish(QvInputResult r) {
  QvDispatchPosted();
  return r;
}

// Typing and pasting begin as a click into the edit: the focus moves first,
// also into a read-only edit, which then refuses the text. True when the
// text may go in; otherwise the action returns *result (a handler of the
// focus move that destroyed or disabled the edit ends it quietly).
bool ClickInto(HWND edit, QvInputResult *result) {
  *result = CanType(edit);
  if (*result != QvInputDone && *result != QvInputReadOnly) return false;
  *result = TakeFocus(edit) ? CanType(edit) : QvInputNoWindow;
  if (*result == QvInputDone) return true;
  *result = Finish(*result == QvInputReadOnly ? QvInputReadOnly : QvInputDone);
  return false;
}

bool IsContinuation(const std::string &s, size_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// The bytes `a` and `b` share at their start, ending on a character boundary.
size_t SameHead(const std::string &a, const std::string &b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  while (n > 0 && (IsContinuation(a, n) || IsContinuation(b, n))) --n;
  return n;
}

// The bytes they share at their end, not reaching into the first `head`.
size_t SameTail(const std::string &a, const std::string &b, size_t head) {
  size_t n = 0, most = std::min(a.size(), b.size()) - head;
  while (n < most && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  while (n > 0 && IsContinuation(a, a.size() - n)) --n;
  return n;
}

}  // namespace
}  // namespace qvu

using qvu::Find;
using qvu::WindowPtr;

const char *QvInputResultText(QvInputResult result) {
  switch (result) {
    case QvInputDone:
      return "";
    case QvInputNoWindow:
      return "no such window";
    case QvInputDisabled:
      return "control is disabled";
    case QvInputHidden:
      return "control is hidden";
    case QvInputWrongKind:
      return "action does not apply to this control";
    case QvInputReadOnly:
      return "edit is read-only";
    case QvInputNoEntry:
      return "no such entry";
    case QvInputNoCloseBox:
      return "window has no close box";
  }
  return "unknown";
}

QvInputResult QvUserClick(HWND button) {
  QvInputResult r = qvu::CanAct(button);
  if (r != QvInputDone) return r;
  WindowPtr w = Find(button);
  if (w->kind != QvKindButton || qvu::IsGroupBox(*w)) return QvInputWrongKind;
  if (qvu::TakeFocus(button) && !w->destroyed && qvu::CanAct(button) == QvInputDone)
    qvu::ButtonUserClick(button);
  return qvu::Finish(QvInputDone);
}

QvInputResult QvUserType(HWND edit, const char *text) {
  QvInputResult r;
  if (!qvu::ClickInto(edit, &r)) return r;
  qvu::EditSelectAll(edit);
  if (!text || !*text) {
    if (qvu::CanType(edit) == QvInputDone) qvu::EditUserReplace(edit, "");
    return qvu::Finish(QvInputDone);
  }
  for (const char *p = text; *p;) {
    size_t n = qvu::Utf8Length(p);
    std::string ch(p, n);
    p += n;
    // A handler may have disabled, locked or destroyed the edit meanwhile.
    if (qvu::CanType(edit) != QvInputDone) break;
    if (qvu::Typeable(*Find(edit), ch)) qvu::EditUserReplace(edit, ch);
  }
  return qvu::Finish(QvInputDone);
}

QvInputResult QvUserPaste(HWND edit, const char *text) {
  QvInputResult r;
  if (!qvu::ClickInto(edit, &r)) return r;
  std::string pasted = text ? text : "";
  if (!(Find(edit)->style & ES_MULTILINE)) pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
  qvu::EditSelectAll(edit);
  qvu::EditUserReplace(edit, pasted);
  return qvu::Finish(QvInputDone);
}

QvInputResult QvUserEditText(HWND edit, const char *text) {
  QvInputResult r = qvu::CanType(edit);
  if (r != QvInputDone) return r;
  std::string now = text ? text : "";
  WindowPtr w = Find(edit);
  if (w->text == now) return QvInputDone;
  // Only the span that differs is replaced, as the keystroke or paste did:
  // a character typed into a full edit is then refused (EN_MAXTEXT, no
  // change) and the caret ends after the new text.
  size_t head = qvu::SameHead(w->text, now);
  size_t tail = qvu::SameTail(w->text, now, head);
  w->edit.selStart = head;
  w->edit.selEnd = w->text.size() - tail;
  qvu::EditUserReplace(edit, now.substr(head, now.size() - tail - head));
  return qvu::Finish(QvInputDone);
}

QvInputResult QvUserChoose(HWND combo, int index) {
  QvInputResult r = qvu::CanAct(combo);
  if (r != QvInputDone) return r;
  WindowPtr w = Find(combo);
  if (w->kind != QvKindComboBox) return QvInputWrongKind;
  if (index < 0 || static_cast<size_t>(index) >= w->combo.items.size()) return QvInputNoEntry;
  if (!qvu::TakeFocus(combo) || qvu::CanAct(combo) != QvInputDone) return qvu::Finish(QvInputDone);
  if (static_cast<size_t>(index) < w->combo.items.size()) qvu::ComboUserChoose(combo, index);
  return qvu::Finish(QvInputDone);
}

QvInputResult QvUserFocus(HWND control) {
  QvInputResult r = qvu::CanAct(control);
  if (r != QvInputDone) return r;
  if (!qvu::CanTakeFocus(*Find(control))) return QvInputWrongKind;
  qvu::TakeFocus(control);
  return qvu::Finish(QvInputDone);
}

QvInputResult QvUserKey(HWND dialog, int key) {
  QvInputResult r = qvu::CanAct(dialog);
  if (r != QvInputDone) return r;
  WindowPtr d = Find(dialog);
  if (d->kind != QvKindDialog) return QvInputWrongKind;
  if (key == VK_ESCAPE) return qvu::Finish(qvu::SendKeyCommand(dialog, IDCANCEL));
  if (key != VK_RETURN) return QvInputWrongKind;
  // A focused push button is the default for the moment; else DM_GETDEFID.
  int id = IDOK;
  WindowPtr focus = Find(GetFocus());
  if (focus && focus->parent == dialog && qvu::IsPushButton(*focus)) {
    id = focus->id;
  } else {
    LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
  }
  return qvu::Finish(qvu::SendKeyCommand(dialog, id));
}

QvInputResult QvUserClose(HWND window) {
  QvInputResult r = qvu::CanAct(window);
  if (r != QvInputDone) return r;
  if (!(Find(window)->style & WS_SYSMENU)) return QvInputNoCloseBox;
  SendMessageA(window, WM_CLOSE, 0, 0);
  return qvu::Finish(QvInputDone);
}

int QvFindComboEntry(HWND combo, const char *text) {
  WindowPtr w = Find(combo);
  if (!w || w->kind != QvKindComboBox || !text) return -1;
  for (size_t i = 0; i < w->combo.items.size(); ++i)
    if (w->combo.items[i] == text) return static_cast<int>(i);
  return -1;
}
