#include "input_bridge.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <vector>

#include "backend.h"
#include "input.h"
#include "mirror.h"
#include "native.h"

namespace qvfltk {
namespace {

HWND g_coreFocus = nullptr;  // as the core last reported it
HWND g_reporting = nullptr;  // a focus report under way: FLTK completes that move itself

// The control widget of `hwnd`, NULL for top-level windows and unknown ones.
Fl_Widget *ControlWidget(HWND hwnd) {
  Native *n = FindNative(hwnd);
  return n && !n->window ? n->widget : nullptr;
}

void ShowCoreFocus() {
  Fl_Widget *target = ControlWidget(g_coreFocus);
  Fl_Widget *now = Fl::focus();
  if (target) {
    if (now != target && target->visible_r() && target->active_r()) target->take_focus();
    return;
  }
  // No control of ours has the focus: drop FLTK's focus if one of our
  // controls holds it (take_focus() on its window would keep a focus that
  // lies inside). Message boxes are not ours and keep theirs.
  if (now && ControlWidget(HwndOf(now))) Fl::focus(nullptr);
}

// After an action: the widget shows the core's state, FLTK's focus the core's focus.
void Settle(HWND control) {
  if (FindNative(control)) Mirror(control, ~0u);
  AlignFocus();
}

}  // namespace

void UserClicked(HWND button) {
  QvUserClick(button);
  Settle(button);
}

void UserEdited(HWND edit, const char *text) {
  QvUserEditText(edit, text ? text : "");
  Settle(edit);
}

void UserChose(HWND combo, int index) {
  if (index >= 0) QvUserChoose(combo, index);
  Settle(combo);
}

void UserFocused(HWND control) {
  if (!control || control == g_coreFocus || control == g_reporting) return;
  HWND saved = g_reporting;
  g_reporting = control;
  QvUserFocus(control);
  g_reporting = saved;
}

void UserKey(HWND dialog, int virtualKey) {
  QvUserKey(dialog, virtualKey);
  AlignFocus();
}

void UserClosed(HWND window) {
  QvUserClose(window);
  AlignFocus();
}

HWND NextTabStop(HWND dialog, HWND from, bool backwards) {
  std::vector<HWND> children = QvGetChildren(dialog);
  std::vector<bool> stop;
  int n = static_cast<int>(children.size()), at = -1;
  for (int i = 0; i < n; ++i) {
    QvWindowInfo info;
    bool ok = QvGetWindowInfo(children[i], &info);
    bool groupBox = info.kind == QvKindButton && (info.style & BS_TYPEMASK) == BS_GROUPBOX;
    stop.push_back(ok && (info.style & WS_TABSTOP) && info.enabled && info.visible && !groupBox &&
                   info.kind != QvKindStatic);
    if (children[i] == from) at = i;
  }
  // From a control that is no tab stop, Tab goes on from its place in the
  // order; from nowhere, it starts at either end. The control itself comes
  // last, when it is the only tab stop.
  for (int k = 1; k <= n; ++k) {
    int i = at < 0 ? (backwards ? n - k : k - 1) : ((at + (backwards ? -k : k)) % n + n) % n;
    if (stop[i]) return children[i];
  }
  return nullptr;
}

void UserTabbed(HWND dialog, bool backwards) {
  HWND next = NextTabStop(dialog, g_coreFocus, backwards);
  if (next) QvUserFocus(next);
  AlignFocus();
}

void CoreFocusChanged(HWND, HWND newFocus) {
  g_coreFocus = newFocus;
  if (newFocus && newFocus == g_reporting) return;
  ShowCoreFocus();
}

void AlignFocus() {
  if (g_reporting) return;
  Fl_Widget *now = Fl::focus();
  Fl_Widget *target = ControlWidget(g_coreFocus);
  if (target ? now != target : (now && ControlWidget(HwndOf(now)))) ShowCoreFocus();
}

void ForgetFocus(HWND window) {
  if (g_coreFocus == window) g_coreFocus = nullptr;
  Fl_Widget *w = FindNative(window) ? FindNative(window)->widget : nullptr;
  if (w && Fl::focus() && (Fl::focus() == w || w->contains(Fl::focus()))) Fl::focus(nullptr);
}

}  // namespace qvfltk
