// The "COMBOBOX" class. The list is kept for every style; the text of a
// drop-down list is its selected entry, the other styles keep their own edit
// text. Only the user's choice sends CBN_SELCHANGE: a pick from the dropped
// list sends CBN_DROPDOWN, then (the entry selected) CBN_SELENDOK,
// CBN_CLOSEUP and CBN_SELCHANGE, in Wine's order. Losing the focus sends
// CBN_SELENDCANCEL before CBN_KILLFOCUS, dropped or not.
//
// Approximation: CBS_SORT compares ASCII case-insensitively.
#include <windows.h>

#include <string.h>
#include <strings.h>

#include "controls/controls.h"
#include "core/window.h"

namespace qvu {
namespace {

bool IsDropDownList(const Window &w) {
  return (w.style & 0x3) == CBS_DROPDOWNLIST;
}

bool StartsWithNoCase(const std::string &item, const char *prefix) {
  size_t n = strlen(prefix);
  return item.size() >= n && strncasecmp(item.c_str(), prefix, n) == 0;
}

// Searches from the entry after `start` (-1: from the top), wrapping round.
int FindEntry(const Window &w, WPARAM start, const char *text, bool exact) {
  if (!text) return CB_ERR;
  int count = static_cast<int>(w.combo.items.size());
  int first = static_cast<int>(start);
  if (first < -1 || first >= count) first = -1;
  for (int k = 1; k <= count; ++k) {
    int i = (first + k) % count;
    const std::string &item = w.combo.items[static_cast<size_t>(i)];
    if (exact ? strcasecmp(item.c_str(), text) == 0 : StartsWithNoCase(item, text)) return i;
  }
  return CB_ERR;
}

void Select(HWND h, Window &w, int index) {
  w.combo.selection = index;
  unsigned what = QvChangeSelection;
  if (!IsDropDownList(w) && index >= 0) {
    w.text = w.combo.items[static_cast<size_t>(index)];
    what |= QvChangeText;
  }
  NotifyChanged(h, what);
}

LRESULT Insert(HWND h, Window &w, int index, const char *text) {
  if (!text) text = "";
  auto &items = w.combo.items;
  size_t at = items.size();
  if (index >= 0) {
    if (static_cast<size_t>(index) > items.size()) return CB_ERR;
    at = static_cast<size_t>(index);
  }
  items.insert(items.begin() + static_cast<long>(at), text);
  w.combo.data.insert(w.combo.data.begin() + static_cast<long>(at), 0);
  unsigned what = QvChangeItems;
  // The selection stays on the same entry.
  if (w.combo.selection >= static_cast<int>(at)) ++w.combo.selection, what |= QvChangeSelection;
  NotifyChanged(h, what);
  return static_cast<LRESULT>(at);
}

// Equal entries keep their order: a new one goes after those that match it.
int SortedPosition(const Window &w, const char *text) {
  int i = 0;
  for (const std::string &item : w.combo.items) {
    if (strcasecmp(item.c_str(), text ? text : "") > 0) break;
    ++i;
  }
  return i;
}

}  // namespace

void ComboUserChoose(HWND h, int index) {
  WindowPtr w = Find(h);
  if (!w) return;
  if (!NotifyParent(h, CBN_DROPDOWN)) return;
  if (static_cast<size_t>(index) >= w->combo.items.size()) return;  // emptied meanwhile
  Select(h, *w, index);
  for (int code : {CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE})
    if (!NotifyParent(h, code)) return;
}

LRESULT CALLBACK ComboBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WindowPtr w = Find(h);
  if (!w) return 0;
  const char *text = reinterpret_cast<const char *>(lp);
  int count = static_cast<int>(w->combo.items.size());
  int index = static_cast<int>(wp);
  switch (msg) {
    case CB_ADDSTRING:
      return Insert(h, *w, (w->style & CBS_SORT) ? SortedPosition(*w, text) : -1, text);
    case CB_INSERTSTRING:
      return Insert(h, *w, index, text);
    case CB_DELETESTRING: {
      if (index < 0 || index >= count) return CB_ERR;
      w->combo.items.erase(w->combo.items.begin() + index);
      w->combo.data.erase(w->combo.data.begin() + index);
      unsigned what = QvChangeItems;
      if (w->combo.selection == index)
        w->combo.selection = -1, what |= QvChangeSelection;
      else if (w->combo.selection > index)
        --w->combo.selection, what |= QvChangeSelection;
      NotifyChanged(h, what);
      return count - 1;
    }
    case CB_RESETCONTENT:
      w->combo.items.clear();
      w->combo.data.clear();
      w->combo.selection = -1;
      NotifyChanged(h, QvChangeItems | QvChangeSelection);
      return CB_OKAY;
    case CB_GETCOUNT:
      return count;
    case CB_GETCURSEL:
      return w->combo.selection;
    case CB_SETCURSEL:
      // Out of range (or -1) clears the selection and answers CB_ERR.
      if (index < 0 || index >= count) {
        Select(h, *w, -1);
        return CB_ERR;
      }
      Select(h, *w, index);
      return index;
    case CB_GETLBTEXT:
      // The caller sizes the buffer with CB_GETLBTEXTLEN, as on Windows.
      if (index < 0 || index >= count || !lp) return CB_ERR;
      strcpy(reinterpret_cast<char *>(lp), w->combo.items[static_cast<size_t>(index)].c_str());
      return static_cast<LRESULT>(w->combo.items[static_cast<size_t>(index)].size());
    case CB_GETLBTEXTLEN:
      if (index < 0 || index >= count) return CB_ERR;
      return static_cast<LRESULT>(w->combo.items[static_cast<size_t>(index)].size());
    case CB_FINDSTRING:
      return FindEntry(*w, wp, text, false);
    case CB_FINDSTRINGEXACT:
      return FindEntry(*w, wp, text, true);
    case CB_SELECTSTRING: {
      int found = FindEntry(*w, wp, text, false);
      if (found != CB_ERR) Select(h, *w, found);
      return found;
    }
    case CB_GETITEMDATA:
      if (index < 0 || index >= count) return CB_ERR;
      return w->combo.data[static_cast<size_t>(index)];
    case CB_SETITEMDATA:
      if (index < 0 || index >= count) return CB_ERR;
      w->combo.data[static_cast<size_t>(index)] = lp;
      return TRUE;
    case WM_SETTEXT:
      if (IsDropDownList(*w)) {
        // A drop-down list shows only its entries: the text picks one.
        int found = FindEntry(*w, static_cast<WPARAM>(-1), text ? text : "", true);
        if (found == CB_ERR) return CB_ERR;
        Select(h, *w, found);
        return TRUE;
      }
      break;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      if (IsDropDownList(*w)) {
        std::string current =
            w->combo.selection >= 0 ? w->combo.items[static_cast<size_t>(w->combo.selection)] : "";
        if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(current.size());
        return CopyTextOut(current, reinterpret_cast<char *>(lp), static_cast<int>(wp));
      }
      break;
    case WM_SETFOCUS:
      NotifyParent(h, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if ((w->style & 0x3) != CBS_SIMPLE && !NotifyParent(h, CBN_SELENDCANCEL))
        return 0;
      NotifyParent(h, CBN_KILLFOCUS);
      return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace qvu
