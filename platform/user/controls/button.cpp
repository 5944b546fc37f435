// The "BUTTON" class: push buttons, check boxes, radio buttons, group boxes.
#include <windows.h>

#include "controls/controls.h"
#include "core/dialog_nav.h"
#include "core/window.h"

namespace qvu {
namespace {

// A button's type picks its behaviour throughout: ButtonProc handles messages, BM_CLICK passes to
// ButtonUserClick, and that changes marks by sending BM_SETCHECK back through the window procedure
// before telling the parent. The type is a number in the low style bits, not a set of flags, so it
// is compared whole: BS_AUTOCHECKBOX (3) contains the bits of BS_DEFPUSHBUTTON (1).
unsigned TypeOf(const Window &w) {
  return w.style & BS_TYPEMASK;
}

bool HasMark(const Window &w) {
  switch (TypeOf(w)) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return true;
  }
  return false;
}

// The kind is tested first because the same low style bits mean something else in other window
// classes.
bool IsRadio(const Window &w) {
  return w.kind == QvKindButton && (TypeOf(w) == BS_RADIOBUTTON || TypeOf(w) == BS_AUTORADIOBUTTON);
}

}  // namespace

bool IsButtonType(const Window &w, unsigned type) {
  return w.kind == QvKindButton && TypeOf(w) == type;
}

bool IsPushButton(const Window &w) {
  return w.kind == QvKindButton && (TypeOf(w) == BS_PUSHBUTTON || TypeOf(w) == BS_DEFPUSHBUTTON);
}

bool IsGroupBox(const Window &w) {
  return IsButtonType(w, BS_GROUPBOX);
}

void ButtonUserClick(HWND h) {
  WindowPtr w = Find(h);
  if (!w) return;
  // Marks change before BN_CLICKED goes out, so a parent that reads them in its handler sees the
  // new state. Types without a case only notify.
  switch (TypeOf(*w)) {
    case BS_AUTOCHECKBOX:
      SendMessageA(h, BM_SETCHECK, w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked (0), checked (1), indeterminate (2), then back to 0.
      SendMessageA(h, BM_SETCHECK, (w->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
      for (HWND other : GroupOf(h)) {
        // Looked up afresh on each pass, as the messages sent may have destroyed a group member.
        WindowPtr o = Find(other);
        if (o && other != h && IsRadio(*o) && o->check != BST_UNCHECKED)
          SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
      }
      break;
  }
  if (!w->destroyed) NotifyParent(h, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WindowPtr w = Find(h);
  if (!w) return 0;
  switch (msg) {
    case BM_GETCHECK:
      return HasMark(*w) ? w->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      if (!HasMark(*w)) return 0;
      bool three = TypeOf(*w) == BS_3STATE || TypeOf(*w) == BS_AUTO3STATE;
      // Any nonzero value checks a two-state button: wp 2 gives BST_INDETERMINATE on a three-state
      // type, but BST_CHECKED on the others.
      int check = wp == BST_INDETERMINATE && three ? BST_INDETERMINATE
                  : wp != BST_UNCHECKED            ? BST_CHECKED
                                                   : BST_UNCHECKED;
      if (check != w->check) {
        w->check = check;
        NotifyChanged(h, QvChangeCheck);
      }
      return 0;
    }
    case BM_GETSTATE:
      return w->check | (GetFocus() == h ? BST_FOCUS : 0);
    case BM_SETSTYLE:
      // Replaces only the low 16 bits, keeping the WS_ bits: 0x50010003 with wp 0 becomes
      // 0x50010000.
      w->style = (w->style & 0xFFFF0000u) | static_cast<uint16_t>(wp);
      NotifyChanged(h, QvChangeStyle);
      return 0;
    case BM_CLICK:
      // As a mouse click: only an enabled button reacts, and takes the focus.
      if (!EnabledChain(h) || IsGroupBox(*w)) return 0;
      SetFocus(h);
      // Focus handlers run inside SetFocus and may destroy the button.
      if (!w->destroyed) ButtonUserClick(h);
      return 0;
    case WM_SETFOCUS:
      if (w->style & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (w->style & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
      return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace qvu
