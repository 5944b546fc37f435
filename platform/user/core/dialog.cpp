// Dialog boxes: building from a template, WM_INITDIALOG, the modal loop,
// EndDialog and the default dialog procedure.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "backend.h"
#include "controls/controls.h"
#include "core/classes.h"
#include "core/create.h"
#include "core/dialog_nav.h"
#include "core/modal.h"
#include "core/resources.h"
#include "core/window.h"

namespace qvu {
namespace {

RECT TemplateRect(int x, int y, int cx, int cy) {
  return RECT{x, y, x + cx, y + cy};
}

HWND CreateControl(HWND dialog, const QvControlTemplate &c, HINSTANCE instance, int pointSize) {
  RECT du = TemplateRect(c.x, c.y, c.cx, c.cy);
  RECT px = DialogUnitsToPixels(du, pointSize);
  CreateRequest r;
  r.exStyle = c.exStyle;
  r.className = c.className;
  r.text = c.text ? c.text : "";
  r.style = c.style | WS_CHILD;
  r.x = px.left;
  r.y = px.top;
  r.cx = px.right - px.left;
  r.cy = px.bottom - px.top;
  r.parent = dialog;
  r.menu = reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id));
  r.instance = instance;
  r.prepare = [du](Window &w) {
    w.hasDialogUnits = true;
    w.dialogUnits = du;
  };
  return CreateWindowFrom(r);
}

// As the dialog manager does, a dialog has one default push button: the last
// in the template that has the style. An earlier one becomes a plain push
// button (only its type changes).
void DemoteEarlierDefault(HWND dialog, HWND made, int id) {
  WindowPtr w = Find(dialog);
  HWND earlier = w->dialog.defId ? GetDlgItem(dialog, w->dialog.defId) : nullptr;
  w->dialog.defId = id;
  WindowPtr e = earlier && earlier != made ? Find(earlier) : nullptr;
  if (!e || !IsButtonType(*e, BS_DEFPUSHBUTTON)) return;
  const WPARAM style = (e->style & 0xFFFFu & ~static_cast<uint32_t>(BS_TYPEMASK)) | BS_PUSHBUTTON;
  SendMessageA(earlier, BM_SETSTYLE, style, FALSE);
}

// Builds the dialog and its controls, sends WM_INITDIALOG and, when the
// procedure returns TRUE, gives the focus to the first tab stop. Returns
// NULL when the dialog could not be built or was destroyed meanwhile.
HWND BuildDialog(const QvDialogTemplate *t, HINSTANCE instance, HWND owner, DLGPROC proc,
                 LPARAM param, bool modal, HWND disabledOwner = nullptr) {
  RECT du = TemplateRect(t->x, t->y, t->cx, t->cy);
  RECT px = DialogUnitsToPixels(du, t->fontPointSize);
  CreateRequest r;
  r.exStyle = t->exStyle;
  r.className = kDialogClassName;
  r.text = t->caption ? t->caption : "";
  // Hidden until WM_INITDIALOG has run; the modal loop (or, for a modeless
  // dialog, WS_VISIBLE) shows it afterwards.
  r.style = t->style & ~static_cast<uint32_t>(WS_VISIBLE | WS_CHILD);
  r.x = px.left;
  r.y = px.top;
  r.cx = px.right - px.left;
  r.cy = px.bottom - px.top;
  r.parent = owner;
  r.instance = instance;
  r.prepare = [t, du, modal, disabledOwner](Window &w) {
    w.hasDialogUnits = true;
    w.dialogUnits = du;
    w.dialog.modal = modal;
    w.dialog.disabledOwner = disabledOwner;
    w.dialog.templateId = t->id;
    w.dialog.fontName = t->fontName ? t->fontName : "";
    w.dialog.fontPointSize = t->fontPointSize;
  };
  HWND dialog = CreateWindowFrom(r);
  if (!dialog) return nullptr;

  for (size_t i = 0; i < t->controlCount; ++i) {
    const QvControlTemplate &c = t->controls[i];
    if (!CreateControl(dialog, c, instance, t->fontPointSize)) {
      fprintf(stderr, "dialog %d: cannot create control %d of class \"%s\"\n", t->id, c.id,
              c.className ? c.className : "");
      DestroyWindow(dialog);
      return nullptr;
    }
    WindowPtr w = Find(dialog);
    HWND made = w->children.back();
    if (IsButtonType(*Find(made), BS_DEFPUSHBUTTON)) DemoteEarlierDefault(dialog, made, c.id);
  }

  WindowPtr w = Find(dialog);
  w->dialog.proc = proc;  // from here on the procedure sees the dialog's messages
  LRESULT focusFirst =
      SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstTabStop(dialog)), param);
  if (w->destroyed) return nullptr;
  // Also when the procedure ended the dialog there: Win32 does the same.
  if (focusFirst) {
    if (HWND first = FirstTabStop(dialog)) SetFocus(first);
  }
  return w->destroyed ? nullptr : dialog;
}

INT_PTR RunModalDialog(const QvDialogTemplate *t, HINSTANCE instance, HWND owner, DLGPROC proc,
                       LPARAM param) {
  const QvBackend *backend = QvGetBackend();
  if (!backend) return -1;
  ModalScope scope(owner);
  HWND disabled = scope.DisableOwner();
  HWND dialog = BuildDialog(t, instance, owner, proc, param, true, disabled);
  if (!dialog) {
    scope.Leave(nullptr);
    return -1;
  }
  WindowPtr w = Find(dialog);
  UserState &s = State();
  if (!w->dialog.ended) {
    s.modalStack.push_back(dialog);
    scope.Enter(dialog);
    if (!w->dialog.ended) ShowWindow(dialog, SW_SHOW);
    // Activated without the focus inside (FALSE from WM_INITDIALOG, no
    // SetFocus there), a dialog gives it to its first tab stop.
    if (!w->dialog.ended && !w->destroyed && GetFocus() != dialog && !IsChild(dialog, GetFocus()))
      if (HWND first = FirstTabStop(dialog)) SetFocus(first);
    if (!w->dialog.ended && !w->destroyed) backend->run_modal(dialog);
    s.modalStack.pop_back();
  }
  INT_PTR result = w->dialog.result;
  // The focus leaves the dialog while its procedure still listens.
  scope.Leave(dialog);
  if (!w->destroyed) DestroyWindow(dialog);
  if (backend->dialog_ended) backend->dialog_ended(t->id, result);
  return result;
}

bool TemplateId(LPCSTR name, int *id) {
  if (!name) return false;
  if (IS_INTRESOURCE(name)) {
    *id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    return true;
  }
  if (name[0] != '#') return false;
  char *end = nullptr;
  long v = strtol(name + 1, &end, 10);
  if (end == name + 1 || *end) return false;
  *id = static_cast<int>(v);
  return true;
}

const QvDialogTemplate *LookUpTemplate(LPCSTR name) {
  int id = 0;
  const QvDialogTemplate *t = TemplateId(name, &id) ? FindDialogTemplate(id) : nullptr;
  if (!t) {
    if (IS_INTRESOURCE(name))
      fprintf(stderr, "no dialog resource %d\n", id);
    else
      fprintf(stderr, "no dialog resource \"%s\"\n", name ? name : "");
  }
  return t;
}

}  // namespace
}  // namespace qvu

using qvu::Find;
using qvu::WindowPtr;

intptr_t QvDialogBoxTemplate(const QvDialogTemplate *tmpl, HWND owner, QvDialogProc proc,
                             intptr_t param) {
  if (!tmpl) return -1;
  return qvu::RunModalDialog(tmpl, GetModuleHandleA(nullptr), owner, proc, param);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc,
                               LPARAM param) {
  const QvDialogTemplate *t = qvu::LookUpTemplate(name);
  if (!t) return -1;
  return qvu::RunModalDialog(t, instance ? instance : GetModuleHandleA(nullptr), owner, proc,
                             param);
}

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc,
                               LPARAM param) {
  const QvDialogTemplate *t = qvu::LookUpTemplate(name);
  if (!t) return nullptr;
  HWND dialog = qvu::BuildDialog(t, instance ? instance : GetModuleHandleA(nullptr), owner, proc,
                                 param, false);
  if (dialog && (t->style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

// Marks the dialog: its modal loop returns once the current message has
// been handled, and DialogBoxParamA then destroys it. At once, as in Wine,
// the owner is enabled again and the focus leaves the dialog's controls.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  WindowPtr w = Find(dialog);
  if (!w || w->kind != QvKindDialog) return FALSE;
  w->dialog.ended = true;
  w->dialog.result = result;
  HWND owner = w->dialog.disabledOwner;
  w->dialog.disabledOwner = nullptr;
  if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  HWND focus = GetFocus();
  if (focus && focus != dialog && qvu::IsInside(focus, dialog)) SetFocus(dialog);
  return TRUE;
}

LRESULT WINAPI DefDlgProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WindowPtr w = Find(h);
  if (!w) return 0;
  INT_PTR handled = w->dialog.proc ? w->dialog.proc(h, msg, wp, lp) : 0;
  if (msg == WM_INITDIALOG) return handled;
  if (handled) return w->destroyed ? 0 : w->dialog.msgResult;
  if (w->destroyed) return 0;
  switch (msg) {
    case WM_CLOSE: {
      // The close box means Cancel, unless a Cancel button exists disabled.
      HWND cancel = GetDlgItem(h, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_SETFOCUS:
      // Approximation: no focus is saved at deactivation; the first tab stop
      // takes it.
      if (!w->dialog.ended)
        if (HWND first = qvu::FirstTabStop(h)) SetFocus(first);
      return 0;
    case DM_GETDEFID:
      return w->dialog.defId ? MAKELRESULT(w->dialog.defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      w->dialog.defId = static_cast<int>(wp);
      return TRUE;
    case WM_NCDESTROY:
      w->dialog.proc = nullptr;
      return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

HWND QvActiveModal(void) {
  const std::vector<HWND> &stack = qvu::State().modalStack;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (Find(*it)) return *it;
  return nullptr;
}

bool QvModalEnded(HWND dialog) {
  WindowPtr w = Find(dialog);
  return !w || w->destroyed || w->dialog.ended;
}
