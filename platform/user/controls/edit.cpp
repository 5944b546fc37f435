// The "EDIT" class. Text is UTF-8 (the ANSI code page); offsets are bytes.
// Every change of the text, by the program or by the user, sends the parent
// EN_UPDATE and then EN_CHANGE, even when the new text equals the old.
#include <windows.h>

#include <algorithm>

#include "controls/controls.h"
#include "core/window.h"

namespace qvu {
namespace {

// The longest prefix of `text` with at most `room` bytes that ends on a
// character boundary.
size_t FitUtf8(const std::string &text, size_t room) {
  if (text.size() <= room) return text.size();
  size_t n = room;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

void ClampSelection(Window &w) {
  w.edit.selEnd = std::min(w.edit.selEnd, w.text.size());
  w.edit.selStart = std::min(w.edit.selStart, w.edit.selEnd);
}

// Replaces the selection and sends the change pair; the caret ends after
// the inserted text.
void ReplaceSelection(HWND h, const std::string &text) {
  WindowPtr w = Find(h);
  ClampSelection(*w);
  w->text.replace(w->edit.selStart, w->edit.selEnd - w->edit.selStart, text);
  w->edit.selStart = w->edit.selEnd = w->edit.selStart + text.size();
  w->edit.modified = true;
  NotifyChanged(h, QvChangeText);
  if (NotifyParent(h, EN_UPDATE)) NotifyParent(h, EN_CHANGE);
}

}  // namespace

void EditSelectAll(HWND h) {
  if (WindowPtr w = Find(h)) {
    w->edit.selStart = 0;
    w->edit.selEnd = w->text.size();
  }
}

void EditUserReplace(HWND h, const std::string &text) {
  WindowPtr w = Find(h);
  if (!w) return;
  ClampSelection(*w);
  size_t selected = w->edit.selEnd - w->edit.selStart;
  if (selected == 0 && text.empty()) return;
  size_t kept = w->text.size() - selected;
  size_t room = w->edit.limit > kept ? w->edit.limit - kept : 0;
  size_t fits = FitUtf8(text, room);
  if (fits < text.size()) {
    if (fits == 0 && selected == 0) {
      NotifyParent(h, EN_MAXTEXT);
      return;
    }
    // Told first, then the part that fits goes in (Wine's order).
    if (!NotifyParent(h, EN_MAXTEXT)) return;
    ReplaceSelection(h, text.substr(0, fits));
    return;
  }
  ReplaceSelection(h, text);
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WindowPtr w = Find(h);
  if (!w) return 0;
  switch (msg) {
    case WM_SETTEXT: {
      // The program's text is not held to the user's limit. The caret goes
      // to the start, as after SetWindowText on Windows.
      const char *text = reinterpret_cast<const char *>(lp);
      w->text = text ? text : "";
      w->edit.selStart = w->edit.selEnd = 0;
      w->edit.modified = false;
      NotifyChanged(h, QvChangeText);
      if (NotifyParent(h, EN_UPDATE)) NotifyParent(h, EN_CHANGE);
      return TRUE;
    }
    case EM_GETSEL: {
      ClampSelection(*w);
      if (wp) *reinterpret_cast<DWORD *>(wp) = static_cast<DWORD>(w->edit.selStart);
      if (lp) *reinterpret_cast<DWORD *>(lp) = static_cast<DWORD>(w->edit.selEnd);
      return MAKELRESULT(std::min<size_t>(w->edit.selStart, 0xFFFF),
                         std::min<size_t>(w->edit.selEnd, 0xFFFF));
    }
    case EM_SETSEL: {
      // -1 as start removes the selection; -1 as end selects to the end.
      long start = static_cast<long>(static_cast<int>(wp));
      long end = static_cast<long>(static_cast<int>(lp));
      size_t size = w->text.size();
      if (start < 0) {
        w->edit.selStart = w->edit.selEnd = std::min(w->edit.selEnd, size);
        return 0;
      }
      size_t a = std::min(static_cast<size_t>(start), size);
      size_t b = end < 0 ? size : std::min(static_cast<size_t>(end), size);
      w->edit.selStart = std::min(a, b);
      w->edit.selEnd = std::max(a, b);
      return 0;
    }
    case EM_REPLACESEL: {
      const char *text = reinterpret_cast<const char *>(lp);
      ReplaceSelection(h, text ? text : "");
      return 0;
    }
    case EM_LIMITTEXT:
      w->edit.limit = wp ? static_cast<size_t>(wp) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(w->edit.limit);
    case EM_GETMODIFY:
      return w->edit.modified;
    case EM_SETMODIFY:
      w->edit.modified = wp != 0;
      return 0;
    case EM_SETREADONLY:
      if (wp)
        w->style |= ES_READONLY;
      else
        w->style &= ~static_cast<uint32_t>(ES_READONLY);
      NotifyChanged(h, QvChangeStyle);
      return TRUE;
    case WM_SETFOCUS:
      NotifyParent(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      NotifyParent(h, EN_KILLFOCUS);
      return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace qvu
