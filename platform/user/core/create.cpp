// CreateWindowExA and DestroyWindow.
#include "core/create.h"

#include <algorithm>

#include "core/classes.h"

namespace qvu {
namespace {

// Where CW_USEDEFAULT puts and sizes a top-level window (approximation: no
// cascading; the hidden main window never shows anyway).
constexpr int kDefaultX = 100, kDefaultY = 100, kDefaultWidth = 640, kDefaultHeight = 480;

// Needs the parent's record still in the map, otherwise the top-level list is searched instead.
// FinishDestroyTree ensures this by finishing children before their parent.
void Unlink(const Window &w) {
  UserState &s = State();
  std::vector<HWND> *list = &s.topLevel;
  if (WindowPtr p = Find(w.parent)) list = &p->children;
  list->erase(std::remove(list->begin(), list->end(), w.handle), list->end());
}

// Marks each window before its WM_DESTROY, so a DestroyWindow call from the handler returns FALSE.
// The children are read after the message, which may have changed them, and copied because their
// own handlers may change the list again.
void SendDestroyTree(HWND h) {
  WindowPtr w = Find(h);
  if (!w) return;
  w->destroying = true;
  SendMessageA(h, WM_DESTROY, 0, 0);
  std::vector<HWND> children = w->children;
  for (HWND c : children) SendDestroyTree(c);
}

void FinishDestroyTree(HWND h) {
  WindowPtr w = Find(h);
  if (!w) return;
  // A copy, because each child's Unlink erases it from w->children during the loop.
  std::vector<HWND> children = w->children;
  for (HWND c : children) FinishDestroyTree(c);
  const QvBackend *b = Backend();
  if (b && b->window_destroyed) b->window_destroyed(h);
  SendMessageA(h, WM_NCDESTROY, 0, 0);
  Unlink(*w);
  // Callers still holding a WindowPtr learn from this flag that the window is gone; the map entry
  // disappears next.
  w->destroyed = true;
  State().windows.erase(h);
}

}  // namespace

HWND CreateWindowFrom(const CreateRequest &r) {
  const QvBackend *backend = QvGetBackend();
  if (!backend) return nullptr;
  const ClassInfo *cls = FindClass(r.className);
  if (!cls) return nullptr;
  bool child = (r.style & WS_CHILD) != 0;
  if (child && !Find(r.parent)) return nullptr;

  auto w = std::make_shared<Window>();
  w->handle = NewHandle();
  w->kind = cls->kind;
  w->className = cls->name;
  w->proc = cls->wc.lpfnWndProc;
  w->instance = r.instance;
  w->style = r.style;
  w->exStyle = r.exStyle;
  // An integer resource as text is stored as an empty string, while the CREATESTRUCTA below still
  // carries the caller's value.
  w->text = r.text && !IS_INTRESOURCE(r.text) ? r.text : "";
  if (child) {
    w->parent = r.parent;
    w->id = static_cast<int>(reinterpret_cast<intptr_t>(r.menu));
  } else {
    // The owner is the root window of the given parent, so passing a control makes its top-level
    // window the owner.
    w->owner = RootOf(r.parent);
    w->icon = cls->wc.hIcon;
    w->iconSmall = cls->wc.hIconSm;
  }
  int x = r.x, y = r.y, cx = r.cx, cy = r.cy;
  // Only x and cx are tested for CW_USEDEFAULT; y and cy are then replaced too. A default position
  // with size 300 by 200 gives the rectangle 100, 100, 400, 300.
  if (!child && x == CW_USEDEFAULT) x = kDefaultX, y = kDefaultY;
  if (!child && cx == CW_USEDEFAULT) cx = kDefaultWidth, cy = kDefaultHeight;
  w->pixels = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
  if (r.prepare) r.prepare(*w);

  UserState &s = State();
  HWND h = w->handle;
  // Window procedures look up their record with Find, so it must be in the map and linked before
  // WM_NCCREATE is sent.
  s.windows[h] = w;
  if (child)
    Find(r.parent)->children.push_back(h);
  else
    s.topLevel.push_back(h);

  CREATESTRUCTA cs{};
  cs.lpCreateParams = r.param;
  cs.hInstance = r.instance;
  cs.hMenu = r.menu;
  cs.hwndParent = r.parent;
  cs.cx = cx;
  cs.cy = cy;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(r.style);
  cs.lpszName = r.text;
  cs.lpszClass = r.className;
  cs.dwExStyle = r.exStyle;
  // A handler may destroy its own window and still return success, hence the checks of
  // w->destroyed; the shared pointer keeps the record readable. DestroyWindow then finds nothing
  // and does no harm.
  if (!SendMessageA(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || w->destroyed ||
      SendMessageA(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || w->destroyed) {
    DestroyWindow(h);
    return nullptr;
  }
  if (backend->window_created) backend->window_created(h);
  return h;
}

}  // namespace qvu

using qvu::Find;
using qvu::WindowPtr;

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  qvu::CreateRequest r;
  r.exStyle = exStyle;
  r.className = className;
  r.text = windowName;
  r.style = style;
  r.x = x;
  r.y = y;
  r.cx = width;
  r.cy = height;
  r.parent = parent;
  r.menu = menu;
  r.instance = instance;
  r.param = param;
  return qvu::CreateWindowFrom(r);
}

// Owned windows go first; then WM_DESTROY reaches the window and then its
// children (parents first), and WM_NCDESTROY the children first.
BOOL WINAPI DestroyWindow(HWND h) {
  WindowPtr w = Find(h);
  if (!w || w->destroying) return FALSE;
  w->destroying = true;
  qvu::UserState &s = qvu::State();
  // A copy, because destroying an owned window changes s.topLevel. The recursion also takes
  // windows owned by the owned ones.
  std::vector<HWND> tops = s.topLevel;
  for (HWND t : tops) {
    WindowPtr o = Find(t);
    if (o && o->owner == h) DestroyWindow(t);
  }
  // Lets the modal loop end when its dialog is destroyed without EndDialog.
  if (w->kind == QvKindDialog && w->dialog.modal) w->dialog.ended = true;
  if (s.focus && qvu::IsInside(s.focus, h)) {
    // The focus leaves while the parents still listen (EN_KILLFOCUS).
    HWND old = s.focus;
    // Cleared before the message, so the null tests below can tell whether the WM_KILLFOCUS
    // handler moved the focus elsewhere; if it did, that choice stands.
    s.focus = nullptr;
    SendMessageA(old, WM_KILLFOCUS, 0, 0);
    const QvBackend *b = qvu::Backend();
    if (b && b->focus_changed && s.focus == nullptr) b->focus_changed(old, nullptr);
    // The parent takes it (a dialog passes it on to a tab stop).
    WindowPtr parent = w->parent ? Find(w->parent) : nullptr;
    if (parent && !parent->destroying && !parent->destroyed && s.focus == nullptr)
      SetFocus(w->parent);
  }
  w->destroying = false;  // let SendDestroyTree mark the whole tree
  qvu::SendDestroyTree(h);
  qvu::FinishDestroyTree(h);
  return TRUE;
}
