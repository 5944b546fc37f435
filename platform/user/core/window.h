// The window manager's model: one Window record per HWND, the thread's
// focus, posted-message queue and modal stack.
//
// Handles are never reused, so a stale HWND stays invalid. Records are held
// by shared_ptr: code that calls out (sends a message, notifies a parent)
// keeps its own reference and re-checks `destroyed` afterwards, because any
// handler may destroy any window.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"

namespace qvu {

struct EditState {
  size_t selStart = 0, selEnd = 0;  // byte offsets, selStart <= selEnd
  size_t limit = 32767;             // what the user may type (bytes); the program is not limited
  bool modified = false;
};

struct ComboState {
  std::vector<std::string> items;
  std::vector<LONG_PTR> data;
  int selection = -1;
};

struct DialogState {
  DLGPROC proc = nullptr;
  LONG_PTR msgResult = 0, user = 0;
  bool modal = false, ended = false;
  HWND disabledOwner = nullptr;  // enabled again by EndDialog
  INT_PTR result = 0;
  int templateId = 0;
  int defId = 0;  // DM_GETDEFID; 0 = none (Enter then sends IDOK)
  std::string fontName;
  int fontPointSize = 0;
};

struct Window {
  HWND handle = nullptr;
  QvWindowKind kind = QvKindPlain;
  std::string className;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  uint32_t style = 0, exStyle = 0;
  std::string text;
  int id = 0;
  HWND parent = nullptr, owner = nullptr;
  RECT pixels = {0, 0, 0, 0};
  bool hasDialogUnits = false;
  RECT dialogUnits = {0, 0, 0, 0};
  HICON icon = nullptr, iconSmall = nullptr;
  std::vector<HWND> children;
  std::map<int, LONG_PTR> extra;  // GWLP_USERDATA and cbWndExtra slots
  bool destroying = false, destroyed = false;
  bool needsPaint = true;
  int check = BST_UNCHECKED;
  EditState edit;
  ComboState combo;
  DialogState dialog;
};

using WindowPtr = std::shared_ptr<Window>;

struct PostedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct UserState {
  std::map<HWND, WindowPtr> windows;
  uintptr_t nextHandle = 0x10010;
  std::vector<HWND> topLevel;  // creation order
  HWND focus = nullptr;
  std::deque<PostedMessage> posted;
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<HWND> modalStack;
  const QvBackend *backend = nullptr;
  bool backendChosen = false;
};

// The one state of the thread (constructed on first use).
UserState &State();

WindowPtr Find(HWND hwnd);
HWND NewHandle();

// The backend in use; never null once a window exists. Calls are skipped
// when there is none (windows cannot exist then anyway).
const QvBackend *Backend();
void NotifyChanged(HWND hwnd, unsigned what);

// The top-level window that contains `hwnd` (itself when top-level).
HWND RootOf(HWND hwnd);
// True when `hwnd` is `ancestor` or lies inside it.
bool IsInside(HWND hwnd, HWND ancestor);
// True when it and all its ancestors are enabled / visible.
bool EnabledChain(HWND hwnd);
bool VisibleChain(HWND hwnd);

// Sends WM_COMMAND(id, code) from a control to its parent. Returns false
// when the control died in the handler.
bool NotifyParent(HWND control, int code);

// Copies `text` into buf[n] the way WM_GETTEXT does: at most n - 1 bytes and
// a terminator, cut before an incomplete UTF-8 sequence. Returns the bytes
// copied; n <= 0 copies nothing.
int CopyTextOut(const std::string &text, char *buf, int n);

// Dialog unit conversion with the base units of a dialog's font.
POINT DialogBaseUnits(int pointSize);
RECT DialogUnitsToPixels(const RECT &du, int pointSize);

}  // namespace qvu
