// What a backend reads to draw (see backend.h).
#include <algorithm>

#include "backend.h"
#include "core/window.h"

bool QvGetWindowInfo(HWND h, QvWindowInfo *info) {
  qvu::WindowPtr w = qvu::Find(h);
  if (!w || !info) return false;
  QvWindowInfo i;
  i.kind = w->kind;
  i.className = w->className;
  i.text = w->text;
  // CBS_DROPDOWNLIST is 3, both low bits, so CBS_DROPDOWN (2) keeps the window text; selection -1
  // gives an empty string.
  if (w->kind == QvKindComboBox && (w->style & 0x3) == CBS_DROPDOWNLIST)
    i.text = w->combo.selection >= 0 ? w->combo.items[static_cast<size_t>(w->combo.selection)] : "";
  i.style = w->style;
  i.exStyle = w->exStyle;
  i.id = w->parent ? w->id : 0;
  i.parent = w->parent;
  i.owner = w->owner;
  // Own style bits only: a control in a hidden or disabled dialog can still report itself visible
  // and enabled.
  i.enabled = !(w->style & WS_DISABLED);
  i.visible = (w->style & WS_VISIBLE) != 0;
  i.check = w->kind == QvKindButton ? w->check : 0;
  i.selection = w->kind == QvKindComboBox ? w->combo.selection : -1;
  if (w->kind == QvKindEdit) {
    // The end is clamped first, then the start to it: 4..9 over 6 bytes gives 4..6, over 3 bytes
    // 3..3.
    i.selEnd = std::min(w->edit.selEnd, w->text.size());
    i.selStart = std::min(w->edit.selStart, i.selEnd);
  }
  i.hasDialogUnits = w->hasDialogUnits;
  i.dialogUnits = w->dialogUnits;
  i.pixels = w->pixels;
  i.icon = w->icon;
  i.templateId = w->dialog.templateId;
  i.fontName = w->dialog.fontName;
  i.fontPointSize = w->dialog.fontPointSize;
  *info = i;
  return true;
}

// Returns a copy, so later changes to the window's children leave the caller's list alone; an
// unknown handle gives an empty one.
std::vector<HWND> QvGetChildren(HWND parent) {
  qvu::WindowPtr w = qvu::Find(parent);
  return w ? w->children : std::vector<HWND>();
}

std::vector<std::string> QvGetComboItems(HWND combo) {
  qvu::WindowPtr w = qvu::Find(combo);
  return w && w->kind == QvKindComboBox ? w->combo.items : std::vector<std::string>();
}
