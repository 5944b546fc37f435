/*
 * Answers two questions about a dialog's controls, where the focus first goes and which controls
 * form a group, from style bits and creation order among siblings.
 */
#include "core/dialog_nav.h"

#include "core/window.h"

namespace qvu {

HWND FirstTabStop(HWND dialog) {
  WindowPtr d = Find(dialog);
  if (!d) return nullptr;
  for (HWND c : d->children) {
    WindowPtr w = Find(c);
    if (w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
      return c;
  }
  return nullptr;
}

// The group runs from the nearest WS_GROUP control at or before this one up to the next. With five
// siblings and WS_GROUP on 0 and 3, control 1 yields 0 to 2 and control 3 yields 3 and 4.
std::vector<HWND> GroupOf(HWND control) {
  WindowPtr w = Find(control);
  WindowPtr parent = w ? Find(w->parent) : nullptr;
  if (!parent) return {};
  const std::vector<HWND> &all = parent->children;
  size_t at = 0;
  while (at < all.size() && all[at] != control) ++at;
  if (at == all.size()) return {};
  size_t first = at;
  while (first > 0) {
    WindowPtr c = Find(all[first]);
    if (c && (c->style & WS_GROUP)) break;
    --first;
  }
  size_t end = at + 1;
  while (end < all.size()) {
    WindowPtr c = Find(all[end]);
    if (c && (c->style & WS_GROUP)) break;
    ++end;
  }
  return std::vector<HWND>(all.begin() + static_cast<long>(first),
                           all.begin() + static_cast<long>(end));
}

}  // namespace qvu
