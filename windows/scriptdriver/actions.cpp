#include "actions.h"

#include <string.h>

#include <vector>

#include "driver.h"
#include "headless/escape.h"
#include "idle.h"

namespace {

std::string ClassOf(HWND h) {
  wchar_t name[64] = L"";
  GetClassNameW(h, name, 64);
  return Utf8FromWide(name);
}

bool IsKind(HWND h, const char *kind) {
  return lstrcmpiA(ClassOf(h).c_str(), kind) == 0;
}

LONG Style(HWND h) {
  return (LONG)GetWindowLongPtrW(h, GWL_STYLE);
}

bool IsGroupBox(HWND h) {
  return IsKind(h, "Button") && (Style(h) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A control of the active window by id: its own child first, then (for the
// property frame, whose page is a dialog inside it) any descendant.
HWND FindControl(HWND active, int id) {
  if (HWND h = GetDlgItem(active, id)) return h;
  struct Search {
    int id;
    HWND found;
  } search = {id, nullptr};
  EnumChildWindows(
      active,
      [](HWND h, LPARAM p) -> BOOL {
        auto *s = reinterpret_cast<Search *>(p);
        if (GetDlgCtrlID(h) != s->id) return TRUE;
        s->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Why the user could not act on `h` at all, or "".
std::string CannotAct(HWND h, int id) {
  if (!IsWindowVisible(h)) return "control " + std::to_string(id) + " is hidden";
  for (HWND w = h; w; w = (Style(w) & WS_CHILD) ? GetParent(w) : nullptr)
    if (!IsWindowEnabled(w)) return "control " + std::to_string(id) + " is disabled";
  return "";
}

std::string WindowText(HWND h) {
  if (IsKind(h, "ComboBox")) {
    LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (sel < 0) return "";
    LRESULT n = SendMessageW(h, CB_GETLBTEXTLEN, sel, 0);
    if (n < 0) return "";
    std::vector<wchar_t> text(n + 1);
    SendMessageW(h, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text.data()));
    return Utf8FromWide(text.data());
  }
  int n = GetWindowTextLengthW(h);
  std::vector<wchar_t> text(n + 1);
  GetWindowTextW(h, text.data(), n + 1);
  return Utf8FromWide(text.data());
}

int CheckOf(HWND h) {
  if (!IsKind(h, "Button")) return 0;
  switch (Style(h) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return (int)SendMessageW(h, BM_GETCHECK, 0, 0);
    default:
      return 0;
  }
}

void ShowControl(HWND h) {
  DriverPrint("ctl " + std::to_string(GetDlgCtrlID(h)) + " " + QvQuote(WindowText(h)) +
              " enabled=" + (IsWindowEnabled(h) ? "1" : "0") + " checked=" +
              std::to_string(CheckOf(h)));
}

// The window of the dialog that holds `control` (the page inside the
// frame, or the dialog itself).
HWND DialogOf(HWND control) {
  HWND parent = GetParent(control);
  return parent ? parent : control;
}

void PostFocus(HWND control) {
  PostMessageW(DialogOf(control), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void PostClick(HWND button) {
  RECT r;
  GetClientRect(button, &r);
  LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
  PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(button, WM_LBUTTONUP, 0, at);
}

void PostKey(HWND target, UINT key) {
  PostMessageW(target, WM_KEYDOWN, key, 1);
  PostMessageW(target, WM_KEYUP, key, (LPARAM)0xC0000001);
}

// What Enter or Escape would press: the focused push button for Enter, else
// the dialog's default button (IDOK without one); IDCANCEL for Escape.
int KeyTarget(HWND dialog, HWND focus, bool enter) {
  if (!enter) return IDCANCEL;
  if (focus && IsKind(focus, "Button")) {
    LONG type = Style(focus) & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return GetDlgCtrlID(focus);
  }
  LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  return HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
}

HWND FocusOf(HWND active) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(DriverUiThread(), &info) && info.hwndFocus &&
      (info.hwndFocus == active || IsChild(active, info.hwndFocus)))
    return info.hwndFocus;
  return nullptr;
}

// The text on the clipboard, as the user copied it elsewhere.
bool SetClipboardText(const std::wstring &text) {
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (!data) return false;
  memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(data);
  bool done = false;
  for (int attempt = 0; attempt < 100 && !done; ++attempt) {
    if (OpenClipboard(nullptr)) {
      done = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, data);
      CloseClipboard();
    } else {
      Sleep(5);  // another window has it open for a moment
    }
  }
  if (!done) GlobalFree(data);
  return done;
}

std::string TypeInto(HWND edit, const std::string &text, bool paste, int id) {
  PostFocus(edit);
  PostMessageW(edit, EM_SETSEL, 0, -1);
  if (Style(edit) & ES_READONLY) return "edit " + std::to_string(id) + " is read-only";
  std::wstring wide = WideFromUtf8(text);
  if (paste) {
    // Ctrl+V as the edit receives it: the character TranslateMessage makes
    // of it. The edit itself reads the clipboard and keeps what fits.
    if (!SetClipboardText(wide)) return "the clipboard cannot be set";
    PostMessageW(edit, WM_CHAR, 0x16, 1);
    return "";
  }
  if (wide.empty()) {
    PostKey(edit, VK_DELETE);
    return "";
  }
  for (wchar_t c : wide)
    if (c >= 0x20 && c != 0x7F) PostMessageW(edit, WM_CHAR, c, 1);
  return "";
}

int FindEntry(HWND combo, const std::string &text) {
  LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
    if (n < 0) continue;
    std::vector<wchar_t> entry(n + 1);
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
    if (Utf8FromWide(entry.data()) == text) return (int)i;
  }
  return -1;
}

// The user's pick with the mouse: a click on the closed box drops its list
// (and focuses it), the pointer moves onto the entry, which marks it, and a
// click there picks it. Wine's combo box decides what it tells the dialog.
void PickEntry(HWND combo, int index) {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  if (!GetComboBoxInfo(combo, &info) || !info.hwndList) return;
  LPARAM onButton = MAKELPARAM((info.rcButton.left + info.rcButton.right) / 2,
                               (info.rcButton.top + info.rcButton.bottom) / 2);
  PostMessageW(combo, WM_LBUTTONDOWN, MK_LBUTTON, onButton);
  PostMessageW(combo, WM_LBUTTONUP, 0, onButton);
  WaitIdle(DialogOf(combo));
  if (!IsWindowVisible(info.hwndList)) return;
  // An entry below the dropped list's height: scrolled to first, as the
  // user would with the scroll bar.
  RECT item = {}, client = {};
  GetClientRect(info.hwndList, &client);
  SendMessageW(info.hwndList, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
  if (item.top < client.top || item.bottom > client.bottom) {
    SendMessageW(info.hwndList, LB_SETTOPINDEX, index, 0);
    SendMessageW(info.hwndList, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
  }
  LPARAM onItem = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  PostMessageW(info.hwndList, WM_MOUSEMOVE, 0, onItem);
  PostMessageW(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, onItem);
  PostMessageW(info.hwndList, WM_LBUTTONUP, 0, onItem);
}

}  // namespace

bool PressCloseBox(HWND window) {
  if (!(Style(window) & WS_SYSMENU)) return false;
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return true;
}

namespace {

std::string Act(const QvScriptCommand &c, HWND active, int line) {
  switch (c.op) {
    case QvScriptOp::Nothing:
      return "";
    case QvScriptOp::ShowAll:
      for (HWND h = GetWindow(active, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(h);
        if (id != -1 && id != 0xFFFF) ShowControl(h);
      }
      return "";
    case QvScriptOp::Show: {
      for (int id : c.ids) {
        if (HWND h = FindControl(active, id))
          ShowControl(h);
        else
          DriverPrint("error " + std::to_string(line) + ": no control " + std::to_string(id));
      }
      return "";
    }
    case QvScriptOp::KeyEnter:
    case QvScriptOp::KeyEscape: {
      bool enter = c.op == QvScriptOp::KeyEnter;
      HWND focus = FocusOf(active);
      HWND target = FindControl(active, KeyTarget(active, focus, enter));
      if (target && !IsWindowEnabled(target))
        return std::string("the button for ") + (enter ? "enter" : "escape") + " is disabled";
      PostKey(focus ? focus : active, enter ? VK_RETURN : VK_ESCAPE);
      return "";
    }
    case QvScriptOp::Close:
      return PressCloseBox(active) ? "" : "the dialog has no close box";
    default:
      break;
  }
  int id = c.ids.empty() ? 0 : c.ids[0];
  std::string ctl = std::to_string(id);
  HWND h = FindControl(active, id);
  if (!h) return "no control " + ctl;
  std::string why = CannotAct(h, id);
  if (!why.empty()) return why;
  switch (c.op) {
    case QvScriptOp::Click:
      if (!IsKind(h, "Button") || IsGroupBox(h)) return "control " + ctl + " is not a button";
      PostClick(h);
      return "";
    case QvScriptOp::Focus:
      if (!IsKind(h, "Edit") && !IsKind(h, "ComboBox") && (!IsKind(h, "Button") || IsGroupBox(h)))
        return "control " + ctl + " cannot take the focus";
      PostFocus(h);
      return "";
    case QvScriptOp::Type:
    case QvScriptOp::Paste:
      if (!IsKind(h, "Edit")) return "control " + ctl + " is not an edit";
      return TypeInto(h, c.text, c.op == QvScriptOp::Paste, id);
    case QvScriptOp::Choose: {
      if (!IsKind(h, "ComboBox")) return "control " + ctl + " is not a combo box";
      int index = FindEntry(h, c.text);
      if (index < 0) return "combo box " + ctl + " has no entry " + QvQuote(c.text);
      PickEntry(h, index);
      return "";
    }
    default:
      return "";
  }
}

}  // namespace

void RunCommand(const QvScriptCommand &command, HWND active, int line) {
  std::string why = Act(command, active, line);
  if (!why.empty()) DriverPrint("error " + std::to_string(line) + ": " + why);
}
